// SPDX-License-Identifier: MIT
// The issue installed as a person installs it (`cmake --install` into a prefix of its own) and
// used from there without the build tree: the issue through its start-up dialogue into the reader,
// the viewer and the player on files of the host, the manual pages, the desktop entry.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/animplay/player_run.h"
#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

namespace fs = std::filesystem;
using bh_test::PcRun;
using bh_test::ScratchDir;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// What a folder holds: every entry's name, kind, size and time of change.
std::map<std::string, std::string> listing(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::ostringstream d;
    d << (e.is_symlink() ? "link " : e.is_directory() ? "dir " : "file ");
    if (e.is_regular_file()) d << e.file_size() << " " << e.last_write_time().time_since_epoch().count();
    out[fs::relative(e.path(), folder).string()] = d.str();
  }
  return out;
}

// A prefix with the issue installed in it, and a home folder of a user of it.
class Installed : public ::testing::Test {
 protected:
  Installed() : dir_("installed") {
    const PcRun install = bh_test::run_program(BH_CMAKE, {"--install", BH_BUILD_DIR, "--prefix", prefix()},
                                               dir_.path(), {}, 300);
    installed_ = install.exit_code == 0;
    install_log_ = install.out + install.err;
    fs::create_directories(home());
  }
  void SetUp() override { ASSERT_TRUE(installed_) << install_log_; }

  std::string prefix() const { return dir_.file("prefix"); }
  std::string home() const { return dir_.file("home"); }
  std::string command(const std::string& name) const { return prefix() + "/bin/" + name; }
  fs::path share() const { return prefix() + "/share/byte-herald"; }
  fs::path data() const { return home() + "/.local/share/byte-herald"; }
  const ScratchDir& dir() const { return dir_; }

  // The user's environment: their home, the data folder's default, the machine options given.
  std::vector<std::string> user_environment(const std::string& pc_options = "") const {
    std::vector<std::string> env = {"HOME=" + home(), "XDG_DATA_HOME", "PC_OPTIONS"};
    if (!pc_options.empty()) env.push_back("PC_OPTIONS=" + pc_options);
    return env;
  }

  // `byte-herald` headless in virtual time with the tape, in the home folder.
  PcRun run_issue(const std::string& tape) const {
    dir_.write("tape", tape);
    return bh_test::run_program(
        command("byte-herald"),
        {"--display=none", "--clock=virtual", "--keys=" + dir_.file("tape"), "--log=" + dir_.file("log"),
         "--text-on-exit=" + dir_.file("bye.txt"), "--timeout=600"},
        home(), user_environment(), 300);
  }

 private:
  ScratchDir dir_;
  bool installed_ = false;
  std::string install_log_;
};

TEST_F(Installed, TheCommandsAreLinksToTheOneExecutable) {
  const fs::path exe = fs::canonical(prefix() + "/libexec/byte-herald/pc");
  for (const char* name : {"pc", "pixo", "animplay", "byte-herald"}) {
    ASSERT_TRUE(fs::is_symlink(command(name))) << name;
    EXPECT_EQ(fs::canonical(command(name)), exe) << name;
  }
  // The disk is plain files: nothing of it leads out of the folder.
  for (const auto& e : fs::directory_iterator(share())) {
    EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << e.path();
  }
  EXPECT_TRUE(fs::is_regular_file(share() / "boot.exe"));
  EXPECT_TRUE(fs::is_regular_file(share() / "sgz25"));
}

// Through the start-up dialogue (CGA, 10-21 MHz, no music) into the reader, an article read and
// printed, out through the farewell; the disk read where it was installed and never written.
TEST_F(Installed, TheIssueRunsFromItsDiskIntoTheReader) {
  const auto before = listing(share());
  const PcRun run = run_issue(
      "Space 2 1 0\n"
      "idle text:" +
      dir().file("title.txt") +
      "\n"
      "u Enter idle text:" +
      dir().file("guide.txt") +
      "\n"
      "q idle\n"
      "Esc idle Esc Esc\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(bh_test::lines_of(dir().read("title.txt"))[0], "Byte Herald  News  Top Lista"))
      << dir().read("title.txt");
  EXPECT_TRUE(contains(dir().read("guide.txt"), "Ventura")) << dir().read("guide.txt");
  EXPECT_TRUE(contains(dir().read("bye.txt"), "Remélem jól szórakoztál !!!!")) << dir().read("bye.txt");
  EXPECT_TRUE(contains(dir().read("log"), "command sgz34.exe"));
  EXPECT_EQ(listing(share()), before) << "the installed disk was written";

  // Drive C: was the copy in the data folder; the printout is a file of this start.
  EXPECT_EQ(read_file(data() / "disk" / "sgz25"), read_file(share() / "sgz25"));
  const std::string printed = read_file(data() / "printouts" / "print_0001.txt");
  std::size_t lines = 0;
  for (std::size_t at = printed.find("\r\n"); at != std::string::npos; at = printed.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 144u) << "two printed pages";
}

// A second start keeps what the user has in the copy; a changed installed disk (an upgrade) comes
// into it; a start that printed nothing leaves no printout.
TEST_F(Installed, TheCopyKeepsTheUsersFilesAndTakesANewDisk) {
  const std::string into_reader_and_out = "Space 2 1 0 idle Esc Esc\n";
  ASSERT_EQ(run_issue(into_reader_and_out).exit_code, 0);
  write_file(data() / "disk" / "HOLIDAY.PCX", "a picture the viewer saved");
  write_file(data() / "disk" / "sgz00", "the user's own change");
  ASSERT_EQ(run_issue(into_reader_and_out).exit_code, 0);
  EXPECT_EQ(read_file(data() / "disk" / "HOLIDAY.PCX"), "a picture the viewer saved");
  EXPECT_EQ(read_file(data() / "disk" / "sgz00"), "the user's own change");

  write_file(share() / "sgz01", "a new issue\r\n");
  fs::remove(data() / "disk" / "sgz02");
  ASSERT_EQ(run_issue(into_reader_and_out).exit_code, 0);
  EXPECT_EQ(read_file(data() / "disk" / "sgz01"), "a new issue\r\n");
  EXPECT_EQ(read_file(data() / "disk" / "sgz02"), read_file(share() / "sgz02"));
  EXPECT_EQ(read_file(data() / "disk" / "sgz00"), read_file(share() / "sgz00"))
      << "a new disk is copied whole";
  EXPECT_EQ(read_file(data() / "disk" / "HOLIDAY.PCX"), "a picture the viewer saved");
  EXPECT_TRUE(fs::is_empty(data() / "printouts"));
}

TEST_F(Installed, TheIssueSaysWhatIsWrong) {
  const PcRun operand = bh_test::run_program(command("byte-herald"), {"boot"}, home(), user_environment());
  EXPECT_EQ(operand.exit_code, 2);
  EXPECT_TRUE(contains(operand.err, "takes options only")) << operand.err;
  fs::rename(share(), prefix() + "/share/elsewhere");
  const PcRun no_disk =
      bh_test::run_program(command("byte-herald"), {"--display=none"}, home(), user_environment());
  EXPECT_EQ(no_disk.exit_code, 2);
  EXPECT_TRUE(contains(no_disk.err, "the issue's disk is not installed")) << no_disk.err;
}

// The block pixo writes after returning to text mode from a picture.
const std::string kLoadingBlock = std::string(38, ' ') + "\r\n" + std::string(19, ' ') + "\r\n" +
                                  std::string(21, ' ') + "\r\n" + std::string(23, ' ') +
                                  "\r\nLoading Picture ..." + std::string(53, ' ') + "\r\n" +
                                  std::string(73, ' ') + "\r\n" + std::string(33, ' ') + "\r\n";

TEST_F(Installed, PixoShowsAPictureOfTheHost) {
  // Outside the folder the command starts in (which is C:), so the viewer gets it on a drive of its own.
  const fs::path pictures = dir().file("My Pictures");
  fs::create_directories(pictures);
  fs::copy_file(share() / "sgz36.exe", pictures / "holiday photo.gif");
  dir().write("tape", "shot:" + dir().file("shown.png") + " Enter\n");
  const PcRun run =
      bh_test::run_program(command("pixo"), {(pictures / "holiday photo.gif").string()}, home(),
                           user_environment("--display=none --clock=virtual --keys=" + dir().file("tape") +
                                            " --log=" + dir().file("log")));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kLoadingBlock);
  EXPECT_TRUE(contains(dir().read("log"), "drive D: " + pictures.string())) << dir().read("log");
  const gifview_e2e::GifPicture gif = gifview_e2e::read_gif((pictures / "holiday photo.gif").string());
  const gifview_e2e::Snapshot shot = gifview_e2e::read_png(dir().file("shown.png"));
  ASSERT_TRUE(gif.ok && shot.ok);
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  EXPECT_EQ(gifview_e2e::compare_screen(gif, shot, "256"), 0);
}

TEST_F(Installed, AnimplayPlaysAnAnimationOfTheHost) {
  const fs::path anims = dir().file("My Animations");
  fs::create_directories(anims);
  const lpf::Bytes file = animplay_e2e::fills_file(animplay_e2e::Fills{});
  write_file(anims / "Five Fills.anm", std::string(file.begin(), file.end()));
  dir().write("tape", "wait:5s\n");
  const PcRun run =
      bh_test::run_program(command("animplay"), {(anims / "Five Fills.anm").string()}, home(),
                           user_environment("--display=none --clock=virtual --adapter=vga --frames=log "
                                            "--keys=" +
                                            dir().file("tape") + " --log=" + dir().file("log")));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<int> seq = animplay_e2e::fill_sequence(animplay_e2e::shown_pictures(dir().read("log")), 10, 14);
  std::erase(seq, -1);
  // Played once: the last frame is drawn as the player ends, before a retrace could show it.
  EXPECT_EQ(seq, (std::vector<int>{10, 11, 12, 13})) << dir().read("log");
  EXPECT_TRUE(contains(dir().read("log"), "drive D: " + anims.string())) << dir().read("log");
}

// `man` finds each installed page, and each command's --help names its page.
TEST_F(Installed, ManualPagesAndHelp) {
  const std::map<std::string, std::string> names = {
      {"pc", "the emulated PC of Byte Herald 05"},
      {"pixo", "the GIF viewer of Byte Herald 05"},
      {"animplay", "the animation player of Byte Herald 05"},
      {"byte-herald", "the disk magazine Byte Herald, issue 05"}};
  for (const auto& [name, summary] : names) {
    const PcRun man = bh_test::run_program(
        "/usr/bin/man", {"-P", "cat", name}, home(),
        {"MANPATH=" + prefix() + "/share/man", "MANWIDTH=100", "LC_ALL=C.UTF-8", "MAN_KEEP_FORMATTING"});
    EXPECT_EQ(man.exit_code, 0) << name << ": " << man.err;
    EXPECT_TRUE(contains(man.out, name + " - " + summary)) << man.out;
    EXPECT_TRUE(contains(man.out, "EXIT STATUS")) << name;
    const PcRun help = bh_test::run_program(command(name), {"--help"}, home(), user_environment());
    EXPECT_EQ(help.exit_code, 0) << name << ": " << help.err;
    EXPECT_TRUE(help.out.starts_with("usage: " + name + " ")) << name << ": " << help.out;
    EXPECT_TRUE(contains(help.out, "man " + name + " (" + name + "(1))")) << name << ": " << help.out;
  }
}

struct PngSize {
  unsigned width = 0, height = 0;
};
PngSize png_size(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  const PngSize size{image.width, image.height};
  png_image_free(&image);
  return size;
}

TEST_F(Installed, TheDesktopEntryStartsTheIssueWithItsIcon) {
  const std::string entry = prefix() + "/share/applications/byte-herald.desktop";
  const PcRun valid = bh_test::run_program("/usr/bin/desktop-file-validate", {entry}, home());
  EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
  const std::string text = read_file(entry);
  EXPECT_TRUE(contains(text, "\nExec=byte-herald\n"));
  EXPECT_TRUE(contains(text, "\nIcon=byte-herald\n"));
  EXPECT_TRUE(contains(text, "\nTerminal=false\n"));
  for (unsigned size : {32u, 64u, 128u, 256u}) {
    const std::string s = std::to_string(size);
    const PngSize icon = png_size(prefix() + "/share/icons/hicolor/" + s + "x" + s + "/apps/byte-herald.png");
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// Saving the shown picture as a person does it, in every mode of the mode table, through the
// launcher with key tapes; the files read back by independent readers (Pillow, netpbm, giflib,
// ImageMagick) and compared with the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/gifview/picture_check.h"
#include "tests/person/own_display.h"
#include "tests/support/gif_pictures.h"
#include "tests/support/run_pc.h"
#include "tests/support/wait_for.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using namespace gifview_e2e;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// ---- Test pictures, written with the viewer's own GIF writer.

constexpr bh_test::Bands kBands{11, 7, 23};

void write_picture(const std::string& path, int w, int h, int colours) {
  const auto file = bh_test::band_picture(w, h, colours, kBands, 16384);
  ASSERT_TRUE(file.has_value());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file->data()), file->size());
}

// ---- The independent readers.

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  bool ok = false;
};

// A binary PPM (P6, maxval 255) as the readers write it.
Image read_ppm(const std::string& path) {
  Image im;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> im.width >> im.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || im.width <= 0 || im.height <= 0) return im;
  std::vector<char> bytes(static_cast<std::size_t>(im.width) * im.height * 3);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) return im;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    im.pixels.push_back({uint8_t(bytes[i]), uint8_t(bytes[i + 1]), uint8_t(bytes[i + 2])});
  }
  im.ok = true;
  return im;
}

bool run(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

std::string python_with_pillow() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    if (run(std::string(python) + " -c 'import PIL'")) return python;
  }
  return "";
}

std::string imagemagick() {
  return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

// The file through one reader as RGB, or why not.
enum class Reader { pillow, netpbm, imagemagick };

Image read_with(Reader reader, const std::string& file, std::string& missing) {
  const std::string out = file + ".ppm";
  std::string command;
  if (reader == Reader::pillow) {
    const std::string python = python_with_pillow();
    if (python.empty()) {
      missing = "Pillow (python3-pil)";
      return {};
    }
    command = python +
              " -c 'import sys; from PIL import Image; "
              "Image.open(sys.argv[1]).convert(\"RGB\").save(sys.argv[2], \"PPM\")' " +
              file + " " + out;
  } else if (reader == Reader::netpbm) {
    if (!run("command -v pcxtoppm >/dev/null")) {
      missing = "pcxtoppm (netpbm)";
      return {};
    }
    command = "pcxtoppm " + file + " > " + out;
  } else {
    if (!run(imagemagick() + " -version >/dev/null")) {
      missing = "convert (imagemagick)";
      return {};
    }
    command = imagemagick() + " " + file + " ppm:" + out;
  }
  if (!run(command)) return {};
  return read_ppm(out);
}

// Pixels of the region that differ from the picture; the first lines may be skipped (the texts of
// an earlier save stay on the screen and go into the next file).
int differences(const Image& im, const GifPicture& gif, int w, int h, int from_line) {
  int n = 0;
  for (int y = from_line; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb want = gif.colours[gif.index[static_cast<std::size_t>(y) * gif.width + x]];
      if (!(im.pixels[static_cast<std::size_t>(y) * im.width + x] == want)) ++n;
    }
  }
  return n;
}

// ---- Every mode of the mode table.

struct ModeCase {
  const char* row;
  int w, h, colours;
  const char* mode_option = nullptr;  // a mode the adapter's BIOS does not list is named on the command line
};

class SaveEveryMode : public ::testing::TestWithParam<ModeCase> {};

constexpr int kTextLines = 6 * 16;  // the save texts' rows 0 to 5 in the tallest font

PcRun run_pixo(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& args,
               const std::vector<std::string>& more = {}) {
  dir.write("tape", tape + "\n");
  std::vector<std::string> a = {"--display=none",           "--clock=virtual",
                                "--adapter=svga",           "--keys=" + dir.file("tape"),
                                "--log=" + dir.file("log"), "--timeout=600"};
  a.insert(a.end(), more.begin(), more.end());
  a.push_back(bh_test::bin_dir() + "/pixo");
  a.insert(a.end(), args.begin(), args.end());
  return bh_test::run_pc(a, dir.path());
}

int beeps(const ScratchDir& dir) {
  int n = 0;
  for (const std::string& e : bh_test::log_events(dir.read("log"))) n += e == "beep";
  return n;
}

// The readers that are not installed, named for the skip message.
std::string missing_readers() {
  std::string missing;
  if (python_with_pillow().empty()) missing += " Pillow (python3-pil)";
  if (!run("command -v pcxtoppm >/dev/null")) missing += " pcxtoppm (netpbm)";
  if (!run(imagemagick() + " -version >/dev/null")) missing += " convert (imagemagick)";
  return missing;
}

void expect_read_back(Reader reader, const std::string& file, const GifPicture& gif, int w, int h,
                      int from_line) {
  std::string missing;
  const Image im = read_with(reader, file, missing);
  ASSERT_TRUE(missing.empty()) << missing;
  ASSERT_TRUE(im.ok) << "the reader could not read " << file;
  ASSERT_GE(im.width, w);
  ASSERT_GE(im.height, h);
  EXPECT_EQ(differences(im, gif, w, h, from_line), 0) << file;
}

TEST_P(SaveEveryMode, FilesReadBackAsTheScreenShowsThePicture) {
  const std::string missing = missing_readers();
  if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing << " (scripts/setup.sh installs them)";
  const ModeCase& c = GetParam();
  ScratchDir dir(std::string("pixo-save-") + c.row);
  write_picture(dir.file("P.IMG"), c.w, c.h, c.colours);
  const GifPicture gif = read_gif(dir.file("P.IMG"));
  ASSERT_TRUE(gif.ok);
  const bool sixteen = c.colours == 16;
  // 16 colours: PCX at full size, GIF, the cut (at most 640x350), EGA Paint. 256 colours: the
  // 16-colour writers only ring the bell; GIF and Pictor work.
  const std::string tape = sixteen ? "l z shot:z.png g shot:g.png s c shot:c.png r shot:r.png Enter"
                                   : "z r h c g shot:g.png p shot:p.png Enter";
  std::vector<std::string> args = {std::string("/L") + c.row, "P.IMG"};
  if (c.mode_option) args.insert(args.begin(), c.mode_option);
  const PcRun r = run_pixo(dir, tape, args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  if (sixteen) {
    expect_read_back(Reader::pillow, dir.file("P.PCX"), gif, c.w, c.h, 0);
    expect_read_back(Reader::netpbm, dir.file("P.PCX"), gif, c.w, c.h, 0);
    expect_read_back(Reader::pillow, dir.file("P.GIF"), gif, c.w, c.h, kTextLines);
    expect_read_back(Reader::imagemagick, dir.file("P.CUT"), gif, 640, 350, kTextLines);
    EXPECT_EQ(fs::file_size(dir.file("P.SCR")), 112016u);
    EXPECT_EQ(fs::file_size(dir.file("P.PAL")), 512u);
  } else {
    EXPECT_EQ(beeps(dir), 4);
    EXPECT_FALSE(fs::exists(dir.file("P.PCX")) || fs::exists(dir.file("P.SCR")) ||
                 fs::exists(dir.file("P.CUT")) || fs::exists(dir.file("P.PAL")));
    expect_read_back(Reader::pillow, dir.file("P.GIF"), gif, c.w, c.h, 0);
    EXPECT_GT(fs::file_size(dir.file("P.PIC")), 17u + 768);
  }
  // giflib too, as the viewer's own decoder would be no witness.
  const GifPicture saved = read_gif(dir.file("P.GIF"));
  ASSERT_TRUE(saved.ok);
  int differ = 0;
  for (int y = sixteen ? kTextLines : 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * c.w + x;
      differ += !(saved.colours[saved.index[at]] == gif.colours[gif.index[at]]);
    }
  }
  EXPECT_EQ(differ, 0);
  // The picture is restored under the texts: below them the screen still shows it.
  const Snapshot last = read_png(dir.file(sixteen ? "r.png" : "p.png"));
  ASSERT_TRUE(last.ok);
  int changed = 0;
  for (int y = kTextLines; y < std::min(c.h, last.height); ++y) {
    for (int x = 0; x < std::min(c.w, last.width); ++x) {
      Rgb want = gif.colours[gif.index[static_cast<std::size_t>(y) * c.w + x]];
      want = {dac_shown(want.r), dac_shown(want.g), dac_shown(want.b)};
      changed += !(last.at(x, y) == want);
    }
  }
  EXPECT_EQ(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    ModeTable, SaveEveryMode,
    ::testing::Values(ModeCase{"VGA200", 320, 200, 256}, ModeCase{"VGA350", 640, 350, 256},
                      ModeCase{"VGA400", 640, 400, 256, "/VGA400,0X5E"}, ModeCase{"VGA480", 640, 480, 256},
                      ModeCase{"VGA512", 720, 512, 256, "/VGA512,0X2F"}, ModeCase{"VGA600", 800, 600, 256},
                      ModeCase{"EGA350", 640, 350, 16}, ModeCase{"EGA480", 640, 480, 16},
                      ModeCase{"EGA600", 800, 600, 16}, ModeCase{"EGA720", 960, 720, 16, "/EGA720,0X36"},
                      ModeCase{"EGA768", 1024, 768, 16}),
    [](const auto& info) { return std::string(info.param.row); });

// ---- A picture wider than the screen: the files hold what the screen holds.

struct WideCase {
  const char* name;
  const char* adapter;
  int w, h, colours;
  int screen_width;
};

class SaveWiderThanTheScreen : public ::testing::TestWithParam<WideCase> {};

TEST_P(SaveWiderThanTheScreen, FilesAreAsWideAsTheScreen) {
  const WideCase& c = GetParam();
  ScratchDir dir(std::string("pixo-save-wide-") + c.name);
  write_picture(dir.file("P.IMG"), c.w, c.h, c.colours);
  const GifPicture gif = read_gif(dir.file("P.IMG"));
  ASSERT_TRUE(gif.ok);
  // On 16 colours P asks whether the file is to be a Pictor file.
  const PcRun r = run_pixo(dir, c.colours == 16 ? "g p y Enter" : "g p Enter", {"P.IMG"},
                           {std::string("--adapter=") + c.adapter});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const GifPicture saved = read_gif(dir.file("P.GIF"));
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.width, c.screen_width);
  EXPECT_EQ(saved.height, c.h);
  int differ = 0;
  for (int y = kTextLines; y < c.h; ++y) {
    for (int x = 0; x < c.screen_width; ++x) {
      differ += !(saved.colours[saved.index[static_cast<std::size_t>(y) * saved.width + x]] ==
                  gif.colours[gif.index[static_cast<std::size_t>(y) * c.w + x]]);
    }
  }
  EXPECT_EQ(differ, 0);
  // The Pictor header names the same width.
  const std::string pictor = dir.read("P.PIC");
  ASSERT_GE(pictor.size(), 17u);
  EXPECT_EQ(uint8_t(pictor[2]) | uint8_t(pictor[3]) << 8, c.screen_width);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SaveWiderThanTheScreen,
                         ::testing::Values(WideCase{"Vga480", "svga", 800, 600, 256, 640},
                                           WideCase{"Ega350", "ega", 1024, 340, 16, 640}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveOnAFullDisk, MessageThenTheNextKeyIsTaken) {
  ScratchDir dir("pixo-save-full");
  write_picture(dir.file("P.IMG"), 640, 350, 16);
  // The swallowed key after the message is "x"; Enter then ends the picture as usual.
  const PcRun r =
      run_pixo(dir, "z shot:full.png x Enter", {"P.IMG"}, {"--adapter=ega", "--fail-disk=full:30000"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir.file("P.PCX")));
  // The picture below the message rows is untouched.
  const GifPicture gif = read_gif(dir.file("P.IMG"));
  const Snapshot shot = read_png(dir.file("full.png"));
  ASSERT_TRUE(shot.ok && gif.ok);
  int changed = 0;
  for (int y = 6 * 14; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) changed += !(shot.at(x, y) == gif.colours[gif.index[y * 640 + x]]);
  }
  EXPECT_EQ(changed, 0);
}

// ---- A save never loses the file that was there.

std::map<std::string, std::string> folder_files(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "tape" && name != "log") files[name] = dir.read(name);
  }
  return files;
}

// A disk fault at some point of a save, and what the run ends with: 0 after the message and a
// key, 2 from the viewer's critical-error handler, or killed.
struct SaveFault {
  const char* rule;
  enum { message, handler, killed, maybe } ending;
};
constexpr SaveFault kSaveFaults[] = {
    {"full:0", SaveFault::message},  {"full:300", SaveFault::message}, {"full:20000", SaveFault::maybe},
    {"write:1", SaveFault::handler}, {"write:2", SaveFault::handler},  {"write:60", SaveFault::maybe},
    {"kill:1", SaveFault::killed},   {"kill:2", SaveFault::killed},    {"kill:60", SaveFault::maybe}};

void expect_ending(const SaveFault& fault, const PcRun& r) {
  switch (fault.ending) {
    case SaveFault::message:
      EXPECT_EQ(r.exit_code, 0) << r.err;
      break;
    case SaveFault::handler:
      EXPECT_EQ(r.exit_code, 2) << r.err;
      EXPECT_NE(r.out.find("File read/write error"), std::string::npos) << r.out;
      break;
    case SaveFault::killed:
      EXPECT_NE(r.exit_code, 0);
      EXPECT_NE(r.exit_code, 2);
      break;
    case SaveFault::maybe:
      break;
  }
}

// Each save key's files, the questions it asks about them when they exist.
struct Save {
  const char* key;
  std::vector<std::string> targets;
  const char* questions;  // "exists" for each target's question, else the writer's own answer
};
const Save kSaves[] = {{"z", {"P.PCX"}, "exists"},
                       {"g", {"P.GIF"}, "exists"},
                       {"p", {"P.PIC"}, "exists y"},  // a Pictor file
                       {"h", {"P.PAL", "P.PIC"}, "exists exists"}};

// The keys of a save and its answers: "n" (a new name? no) to each question about a file there.
std::string answers(const Save& save, bool existing) {
  std::string keys = save.key;
  std::istringstream words(save.questions);
  for (std::string word; words >> word;) {
    if (word != "exists") {
      keys += " " + word;
    } else if (existing) {
      keys += " n";
    }
  }
  return keys;
}

TEST(SaveUnderDiskFaults, EveryTargetIsTheOldFileOrTheWholeNewOne) {
  for (const Save& save : kSaves) {
    // The files as a save without faults writes them.
    ScratchDir clean(std::string("pixo-save-clean-") + save.key);
    write_picture(clean.file("P.IMG"), 640, 350, 16);
    SCOPED_TRACE(save.key);
    const PcRun made = run_pixo(clean, answers(save, false) + " Enter", {"P.IMG"}, {"--adapter=ega"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    for (const std::string& target : save.targets) ASSERT_TRUE(fs::exists(clean.file(target))) << target;
    for (const SaveFault& fault : kSaveFaults) {
      SCOPED_TRACE(std::string(save.key) + " " + fault.rule);
      ScratchDir dir(std::string("pixo-save-fault-") + save.key);
      write_picture(dir.file("P.IMG"), 640, 350, 16);
      for (const std::string& target : save.targets) dir.write(target, "the old " + target);
      const auto before = folder_files(dir);
      const PcRun r = run_pixo(dir, answers(save, true) + " x Enter", {"P.IMG"},
                               {"--adapter=ega", std::string("--fail-disk=") + fault.rule});
      expect_ending(fault, r);
      const auto after = folder_files(dir);
      ASSERT_EQ(after.size(), before.size()) << "a file was left beside the targets";
      for (const auto& [name, content] : after) {
        ASSERT_TRUE(before.count(name)) << name;
        if (content != before.at(name)) {
          EXPECT_EQ(content, clean.read(name)) << name << " is neither";
        }
      }
      // A fault at the first write hits the first file: it stays as it was.
      if (std::string(fault.rule).ends_with(":1") || std::string(fault.rule) == "full:0") {
        EXPECT_EQ(after.at(save.targets[0]), before.at(save.targets[0]));
      }
    }
  }
}

TEST(SaveUnderDiskFaults, ThePictureShownIsNeverLost) {
  // G on X.GIF offers X.GIF itself; N writes over the picture on the screen.
  // The picture has bytes after its end, which its save has not.
  const auto packed = bh_test::band_picture(640, 350, 16, kBands, 16384);
  ASSERT_TRUE(packed.has_value());
  const std::string picture = std::string(packed->begin(), packed->end()) + "after the end";
  ScratchDir clean("pixo-save-self-clean");
  clean.write("X.GIF", picture);
  ASSERT_EQ(run_pixo(clean, "g n Enter", {"X.GIF"}, {"--adapter=ega"}).exit_code, 0);
  const std::string saved = clean.read("X.GIF");
  ASSERT_TRUE(saved != picture);
  for (const SaveFault& fault : kSaveFaults) {
    SCOPED_TRACE(fault.rule);
    ScratchDir dir("pixo-save-self");
    dir.write("X.GIF", picture);
    const PcRun r =
        run_pixo(dir, "g n x Enter", {"X.GIF"}, {"--adapter=ega", std::string("--fail-disk=") + fault.rule});
    expect_ending(fault, r);
    const auto after = folder_files(dir);
    ASSERT_EQ(after.size(), 1u) << "a file was left beside the picture";
    const std::string now = after.begin()->second;
    EXPECT_TRUE(now == picture || now == saved) << "X.GIF is neither the picture nor the whole save";
    if (fault.ending != SaveFault::maybe) {
      EXPECT_EQ(now, picture);
    }
  }
}

// ---- A save the machine's end breaks off.

// What `dir` shows in the machine: the files' names and sizes, and its count of files.
struct DosListing {
  std::map<std::string, std::string> sizes;
  int files = -1;
};

bool digits(const std::string& word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

DosListing dos_listing(const ScratchDir& dir) {
  const PcRun r = bh_test::run_pc({"--display=none", "command", "/c", "dir"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  DosListing listing;
  for (const std::string& line : bh_test::lines_of(r.out)) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() >= 2 && words[1] == "file(s)" && digits(words[0])) listing.files = std::stoi(words[0]);
    if (words.size() < 4 || words[0] == "Volume" || words[0] == "Directory") continue;
    if (digits(words[1])) {
      listing.sizes[words[0]] = words[1];
    } else if (digits(words[2])) {
      listing.sizes[words[0] + "." + words[1]] = words[2];
    }
  }
  return listing;
}

// How the machine is ended while a write of the save holds (or at it).
struct Ending {
  const char* name;
  const char* rule;  // the --fail-disk item that holds (or breaks off) the save
  enum { signal, by_itself, window_key, window_closed } how;
  const char* detail;  // the signal's name, the key
  int exit_code;
};
constexpr Ending kEndings[] = {
    {"SIGTERM", "hold:2", Ending::signal, "TERM", 143},
    {"SIGINT", "hold:2", Ending::signal, "INT", 130},
    {"SIGHUP", "hold:2", Ending::signal, "HUP", 129},
    {"the time limit", "hold:2", Ending::by_itself, "", 124},  // virtual time runs on to it
    {"a stray access", "stray:2", Ending::by_itself, "", 250},
    {"Ctrl+F9", "hold:2", Ending::window_key, "ctrl+F9", 130},
    {"the window closed", "hold:2", Ending::window_closed, "alt+F4", 130},  // the window manager's close
};

// Starts pixo on P.IMG with the save's keys, waits for the held write, then ends the machine;
// the exit code, or -1.
int run_and_end(const ScratchDir& dir, const Save& save, const Ending& ending) {
  const std::string keys = answers(save, true) + " x Enter";
  const std::vector<std::string> options = {"--adapter=ega", std::string("--fail-disk=") + ending.rule};
  if (ending.how == Ending::by_itself) return run_pixo(dir, keys, {"P.IMG"}, options).exit_code;
  dir.write("tape", keys + "\n");
  const std::string pc = bh_test::bin_dir() + "/pc --keys=" + dir.file("tape") + " --log=" + dir.file("log") +
                         " --adapter=ega --fail-disk=" + ending.rule + " ";
  const std::string held = "wait_for 60 grep -q 'disk write 2 holds' " + dir.file("log") + "\n";
  if (ending.how == Ending::signal) {
    dir.write("run.sh", std::string(bh_test::kShellWaitFor) + "cd " + dir.path() + "\n" + pc +
                            "--display=none --clock=real " + bh_test::bin_dir() +
                            "/pixo P.IMG 2>err &\npc=$!\n" + held + "kill -" + ending.detail +
                            " $pc\nwait $pc\necho $? > code\n");
    if (std::system(("sh " + dir.file("run.sh") + " > " + dir.file("out") + " 2>&1").c_str()) != 0) return -1;
  } else {
    if (!person_test::have_command("Xvfb") || !person_test::have_command("xdotool") ||
        !person_test::have_command("openbox")) {
      return -2;
    }
    dir.write(
        "run.sh",
        std::string(bh_test::kShellWaitFor) +
            "found() { win=$(xdotool search --name 'Byte Herald 05' | tail -1); [ -n \"$win\" ]; }\n"
            "active() { xdotool windowactivate $win 2>/dev/null; "
            "[ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$win\" ]; }\n"
            "openbox >/dev/null 2>&1 &\nwm=$!\ncd " +
            dir.path() +
            "\n(env SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "
            "ASAN_OPTIONS=detect_leaks=0 timeout 120 " +
            pc + "--display=sdl " + bh_test::bin_dir() + "/pixo P.IMG 2>err; echo $? > code) &\nrunner=$!\n" +
            // On a busy machine the window manager can miss its close key: it goes again
            // every 3 s until the machine has ended. Ctrl+F9 is the window's own and goes
            // once (a second one into a window being destroyed would be an X error).
            "last=0\nended() { [ -s code ] && return 0; now=$(date +%s); "
            "[ $((now - last)) -lt 3 ] && return 1; [ $last -gt 0 ] && [ " +
            (ending.how == Ending::window_key ? "1" : "0") + " = 1 ] && return 1; last=$now; xdotool key " +
            ending.detail + "; return 1; }\n" + "wait_for 60 found\nwait_for 20 active\n" + held +
            "wait_for 150 ended\nwait $runner\nkill $wm 2>/dev/null; true\n");
    const std::string command = person_test::on_own_display(dir, "1280x1024x24") + "sh " +
                                dir.file("run.sh") + " > " + dir.file("out") + " 2>&1";
    if (std::system(command.c_str()) != 0) return -1;
  }
  const std::string code = dir.read("code");
  return digits(code.substr(0, code.find('\n'))) ? std::stoi(code) : -1;
}

TEST(SaveUnderDiskFaults, TheMachinesEndInTheMiddleOfASaveKeepsTheOldFiles) {
  for (const Save& save : kSaves) {
    ScratchDir clean(std::string("pixo-end-clean-") + save.key);
    write_picture(clean.file("P.IMG"), 640, 350, 16);
    ASSERT_EQ(run_pixo(clean, answers(save, false) + " Enter", {"P.IMG"}, {"--adapter=ega"}).exit_code, 0);
    for (const Ending& ending : kEndings) {
      // The window's endings with one save: each run opens a display of its own.
      const bool window = ending.how == Ending::window_key || ending.how == Ending::window_closed;
      if (window && std::string(save.key) != "g") continue;
      SCOPED_TRACE(std::string(save.key) + ", ended by " + ending.name);
      ScratchDir dir(std::string("pixo-end-") + save.key);
      write_picture(dir.file("P.IMG"), 640, 350, 16);
      for (const std::string& target : save.targets) dir.write(target, "the old " + target);
      const auto before = folder_files(dir);
      const int code = run_and_end(dir, save, ending);
      if (code == -2) {
        std::printf("skipped: %s (no Xvfb, xdotool or openbox)\n", ending.name);
        continue;
      }
      EXPECT_EQ(code, ending.exit_code) << dir.read("out") << dir.read("err");
      // The host folder: nothing beside the files that were there (no draft, hidden or not); the
      // last target, still being made, byte for byte as it was; a Dr. Halo palette closed before
      // it is the old one or the whole new one.
      for (const char* own : {"run.sh", "code", "out", "err", "x.sh", "x.display"}) fs::remove(dir.file(own));
      const auto after = folder_files(dir);
      ASSERT_EQ(after.size(), before.size()) << "a file was left beside the targets";
      for (const auto& [name, content] : after) {
        ASSERT_TRUE(before.count(name)) << name;
        if (content != before.at(name)) {
          EXPECT_EQ(content, clean.read(name)) << name << " is neither";
        }
      }
      EXPECT_EQ(after.at(save.targets.back()), before.at(save.targets.back()));
      // The machine's own listing says the same.
      const DosListing listing = dos_listing(dir);
      for (const std::string& target : save.targets) {
        EXPECT_EQ(listing.sizes.count(target) ? listing.sizes.at(target) : "",
                  std::to_string(after.at(target).size()))
            << target;
      }
      int shown = 0;
      for (const auto& entry : fs::directory_iterator(dir.path()))
        shown += entry.path().filename().string()[0] != '.';
      EXPECT_EQ(listing.files, shown);
    }
  }
}

// Where the file system makes no file of no name, a killed save leaves its draft under a hidden
// name; the next run removes it as it maps the drive, or as it lists the folder the draft is in.
std::vector<std::string> drafts_in(const std::string& folder) {
  std::vector<std::string> drafts;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".~dos")) drafts.push_back(name);
  }
  return drafts;
}

TEST(SaveUnderDiskFaults, ADraftAKilledSaveLeftGoesAtTheNextRun) {
  for (const bool in_folder : {false, true}) {
    SCOPED_TRACE(in_folder ? "in a folder of the drive" : "at the drive's root");
    ScratchDir dir("pixo-end-draft");
    write_picture(dir.file("P.IMG"), 640, 350, 16);
    dir.write("P.GIF", "the old P.GIF");
    const PcRun r =
        run_pixo(dir, "g n x Enter", {"P.IMG"}, {"--adapter=ega", "--fail-disk=no-tmpfile,kill:3"});
    EXPECT_EQ(r.exit_code, 137) << r.err;
    EXPECT_EQ(dir.read("P.GIF"), "the old P.GIF");
    const std::vector<std::string> left = drafts_in(dir.path());
    ASSERT_EQ(left.size(), 1u) << "the killed save left no draft: the test shows nothing";
    // The same draft as if the save had been into a folder of the drive.
    const std::string folder = in_folder ? dir.file("PICS") : dir.path();
    if (in_folder) {
      fs::create_directories(folder);
      fs::rename(dir.file(left[0]), folder + "/" + left[0]);
    }
    const PcRun next =
        bh_test::run_pc({"--display=none", "command", "/c", in_folder ? "dir pics" : "dir"}, dir.path());
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(drafts_in(folder), std::vector<std::string>{});
    EXPECT_EQ(dir.read("P.GIF"), "the old P.GIF");
  }
}

}  // namespace

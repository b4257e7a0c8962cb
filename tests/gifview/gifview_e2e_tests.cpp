// SPDX-License-Identifier: MIT
// pixo as a person uses it: pictures on the three adapters, the viewing keys, the command line,
// Ctrl-Break and disk errors, through the launcher with key tapes and snapshots.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using namespace gifview_e2e;

std::string picture(const std::string& name) {
  return bh_test::disk_dir() + "/" + name;
}

void copy_in(const ScratchDir& dir, const std::string& from, const std::string& name) {
  std::filesystem::copy_file(from, dir.file(name), std::filesystem::copy_options::overwrite_existing);
}

// Runs pixo with the arguments under the launcher, the tape given.
PcRun view(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& args,
           const std::string& adapter = "svga", const std::vector<std::string>& more = {}) {
  dir.write("tape", tape + "\n");
  std::vector<std::string> a = {"--display=none",           "--clock=virtual",
                                "--adapter=" + adapter,     "--keys=" + dir.file("tape"),
                                "--log=" + dir.file("log"), "--timeout=600"};
  a.insert(a.end(), more.begin(), more.end());
  a.push_back(bh_test::bin_dir() + "/pixo");
  a.insert(a.end(), args.begin(), args.end());
  return bh_test::run_pc(a, dir.path());
}

std::vector<std::string> modes_set(const ScratchDir& dir) {
  std::vector<std::string> modes;
  for (const std::string& e : bh_test::log_events(dir.read("log"))) {
    if (e.rfind("mode ", 0) == 0) modes.push_back(e.substr(5));
  }
  return modes;
}

bool has_event(const ScratchDir& dir, const std::string& event) {
  const auto events = bh_test::log_events(dir.read("log"));
  return std::find(events.begin(), events.end(), event) != events.end();
}

// The block pixo writes after returning to text mode from a picture.
const std::string kLoadingBlock = std::string(38, ' ') + "\r\n" + std::string(19, ' ') + "\r\n" +
                                  std::string(21, ' ') + "\r\n" + std::string(23, ' ') +
                                  "\r\nLoading Picture ..." + std::string(53, ' ') + "\r\n" +
                                  std::string(73, ' ') + "\r\n" + std::string(33, ' ') + "\r\n";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- The issue's pictures on each adapter, in the mode the viewer chooses.

struct Case {
  std::string adapter;
  int number;
  int width, height;  // the mode
  std::string kind;
};

class IssuePictures : public ::testing::TestWithParam<Case> {};

TEST_P(IssuePictures, ShownAsTheFileSays) {
  const Case& c = GetParam();
  const std::string name = "sgz" + std::to_string(c.number) + ".exe";
  ScratchDir dir("pixo-" + c.adapter + "-" + std::to_string(c.number));
  copy_in(dir, picture(name), name);
  const PcRun run = view(dir, "shot:shown.png Enter", {name}, c.adapter);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kLoadingBlock);
  const GifPicture gif = read_gif(dir.file(name));
  ASSERT_TRUE(gif.ok);
  const Snapshot shot = read_png(dir.file("shown.png"));
  ASSERT_TRUE(shot.ok);
  ASSERT_EQ(shot.width, c.width);
  ASSERT_EQ(shot.height, c.height);
  EXPECT_EQ(compare_screen(gif, shot, c.kind), 0);
  EXPECT_EQ(modes_set(dir).back(), "3");  // back in text mode
}

std::vector<Case> issue_cases() {
  std::vector<Case> cases;
  // svga: 256 colours everywhere; pictures above 320x200 start in VGA480.
  for (int n : {36, 46, 49}) cases.push_back({"svga", n, 320, 200, "256"});
  for (int n : {40, 41, 42, 43, 44, 45, 47, 48}) cases.push_back({"svga", n, 640, 480, "256"});
  // vga: only 320x200 in 256 colours; the rest in EGA350 / EGA480.
  for (int n : {36, 46, 49}) cases.push_back({"vga", n, 320, 200, "256"});
  for (int n : {40, 41, 45}) cases.push_back({"vga", n, 640, 480, "reduced"});
  cases.push_back({"vga", 42, 640, 350, "16"});
  for (int n : {43, 44, 48}) cases.push_back({"vga", n, 640, 480, "16"});
  cases.push_back({"vga", 47, 640, 480, "2"});
  // ega: EGA350 for everything.
  for (int n : {36, 40, 41, 45, 46, 49}) cases.push_back({"ega", n, 640, 350, "reduced"});
  for (int n : {42, 43, 44, 48}) cases.push_back({"ega", n, 640, 350, "16"});
  cases.push_back({"ega", 47, 640, 350, "2"});
  // mcga: 320x200 in 256 colours is its one mode; a larger picture is shown there and scrolls.
  for (int n : {36, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49}) cases.push_back({"mcga", n, 320, 200, "256"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Adapters, IssuePictures, ::testing::ValuesIn(issue_cases()), [](const auto& info) {
  return info.param.adapter + "_sgz" + std::to_string(info.param.number);
});

TEST(IssuePictures, LargerThanTheMcgaScreenScrollsThere) {
  ScratchDir dir("pixo-mcga-scroll");
  copy_in(dir, picture("sgz40.exe"), "sgz40.exe");
  const PcRun run = view(dir, "Up Up shot:down.png Enter", {"sgz40.exe"}, "mcga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const GifPicture gif = read_gif(dir.file("sgz40.exe"));
  const Snapshot down = read_png(dir.file("down.png"));
  ASSERT_TRUE(gif.ok && down.ok);
  ASSERT_EQ(down.width, 320);
  // Up moves the picture a line at a time, as far as the card's 64K hold (204 lines of 320).
  EXPECT_EQ(compare_screen(gif, down, "256", 2), 0);
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "13", "3"}));
}

TEST(IssuePictures, NoModeOfTheCardSaysSoAndGoesBack) {
  // /E leaves an MCGA only the 16-colour modes, none of which it has.
  ScratchDir dir("pixo-mcga-nomode");
  copy_in(dir, picture("sgz40.exe"), "sgz40.exe");
  const PcRun run = view(dir, "", {"/E", "sgz40.exe"}, "mcga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "SGZ40.EXE\r\n needs a graphics mode this display adapter does not have"))
      << run.out;
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "3"}));  // no graphics mode was set
}

}  // namespace

namespace {

// ---- Fixtures made with giflib, an encoder independent of ours.

struct Fixture {
  int width, height;
  std::vector<Rgb> colours;  // a power of two entries
  std::vector<uint8_t> pixels;
};

void write_with_giflib(const std::string& path, const Fixture& f) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, false);
  std::vector<GifColorType> table;
  for (const Rgb& c : f.colours) table.push_back({c.r, c.g, c.b});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
  EGifPutScreenDesc(gif, f.width, f.height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, nullptr);
  for (int y = 0; y < f.height; ++y) {
    EGifPutLine(gif, const_cast<GifPixelType*>(&f.pixels[static_cast<std::size_t>(y) * f.width]), f.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

// A pattern of `colours` colours: EGA levels for 16 or fewer, a ramp otherwise.
Fixture pattern(int width, int height, int colours) {
  Fixture f{width, height, {}, {}};
  for (int i = 0; i < colours; ++i) {
    if (colours <= 16) {
      f.colours.push_back({uint8_t(85 * (i & 3)), uint8_t(85 * ((i >> 2) & 3)), uint8_t(i & 8 ? 255 : 85)});
    } else {
      f.colours.push_back({uint8_t(i), uint8_t(255 - i), uint8_t((i * 5) & 255)});
    }
  }
  std::mt19937 random(static_cast<unsigned>(width * 7 + height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) f.pixels.push_back(static_cast<uint8_t>(((x / 3) ^ (y / 2)) % colours));
  }
  return f;
}

GifPicture load(const ScratchDir& dir, const std::string& name) {
  GifPicture gif = read_gif(dir.file(name));
  EXPECT_TRUE(gif.ok) << name;
  return gif;
}

Snapshot shot_of(const ScratchDir& dir, const std::string& name) {
  Snapshot s = read_png(dir.file(name));
  EXPECT_TRUE(s.ok) << name;
  return s;
}

TEST(ViewingKeys, DoubleSizeIn256Colours) {
  ScratchDir dir("pixo-double256");
  write_with_giflib(dir.file("SMALL.GIF"), pattern(150, 100, 256));
  const PcRun run = view(dir, "shot:normal.png 2 shot:double.png 1 shot:again.png Enter", {"small.gif"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const GifPicture gif = load(dir, "SMALL.GIF");
  const Snapshot doubled = shot_of(dir, "double.png");
  ASSERT_EQ(doubled.width, 320);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "normal.png"), "256"), 0);
  EXPECT_EQ(compare_screen(gif, doubled, "256", 0, 2, 1), 0);  // twice as wide, as tall
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "again.png"), "256"), 0);
}

TEST(ViewingKeys, DoubleSizeIn16ColoursAndNotForWidePictures) {
  ScratchDir dir("pixo-double16");
  write_with_giflib(dir.file("HALF.GIF"), pattern(300, 150, 16));
  const PcRun run = view(dir, "2 shot:double.png Enter", {"half.gif"}, "ega");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const GifPicture gif = load(dir, "HALF.GIF");
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "double.png"), "16", 0, 2, 2), 0);  // 2 x 2 blocks

  ScratchDir wide("pixo-nodouble");
  write_with_giflib(wide.file("WIDE.GIF"), pattern(400, 100, 16));
  ASSERT_EQ(view(wide, "2 shot:same.png Enter", {"wide.gif"}, "ega").exit_code, 0);
  EXPECT_EQ(compare_screen(load(wide, "WIDE.GIF"), shot_of(wide, "same.png"), "16"), 0);
  EXPECT_EQ(modes_set(wide), (std::vector<std::string>{"3", "10", "3"}));  // "2" did nothing
}

TEST(ViewingKeys, WidePictureIsCutAtTheRightEdge) {
  ScratchDir dir("pixo-wide");
  write_with_giflib(dir.file("WIDE.GIF"), pattern(1500, 60, 16));  // wider than the decoder's line
  ASSERT_EQ(view(dir, "shot:cut.png Enter", {"wide.gif"}).exit_code, 0);
  const Snapshot cut = shot_of(dir, "cut.png");
  ASSERT_EQ(cut.width, 640);
  EXPECT_EQ(compare_screen(load(dir, "WIDE.GIF"), cut, "256"), 0);
}

class TallPicture : public ::testing::TestWithParam<std::tuple<std::string, int, std::string>> {};

TEST_P(TallPicture, ScrollsToItsBottomAndNoFurther) {
  const auto& [adapter, display_height, kind] = GetParam();
  ScratchDir dir("pixo-tall-" + adapter);
  copy_in(dir, picture("sgz48.exe"), "sgz48.exe");
  std::string tape;
  for (int i = 0; i < 50; ++i) tape += "PgUp ";
  tape +=
      "shot:bottom.png Up PgUp shot:still.png PgDn Down shot:back.png Down PgDn PgDn PgDn PgDn PgDn PgDn "
      "shot:top.png";
  for (int i = 0; i < 50; ++i) tape += " PgDn";
  tape += " Enter";
  const PcRun run = view(dir, tape, {"sgz48.exe"}, adapter);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const GifPicture gif = load(dir, "sgz48.exe");
  const int bottom = 800 - display_height;
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "bottom.png"), kind, bottom), 0);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "still.png"), kind, bottom), 0);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "back.png"), kind, bottom - 11), 0);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "top.png"), kind, std::max(0, bottom - 72)), 0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, TallPicture,
                         ::testing::Values(std::tuple{"svga", 480, "256"}, std::tuple{"vga", 480, "16"},
                                           std::tuple{"ega", 350, "16"}),
                         [](const auto& info) { return std::get<0>(info.param); });

TEST(ViewingKeys, PlusAndMinusStepThroughTheModes) {
  ScratchDir dir("pixo-modes");
  copy_in(dir, picture("sgz41.exe"), "sgz41.exe");
  const PcRun run = view(dir, "+ shot:large.png + - shot:back.png - shot:small.png - Enter", {"sgz41.exe"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "2E", "30", "2E", "13", "3"}));
  const GifPicture gif = load(dir, "sgz41.exe");
  const Snapshot large = shot_of(dir, "large.png");
  ASSERT_EQ(large.width, 800);
  EXPECT_EQ(compare_screen(gif, large, "256"), 0);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "back.png"), "256"), 0);
  EXPECT_EQ(shot_of(dir, "small.png").width, 320);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "small.png"), "256"), 0);

  ScratchDir ega("pixo-modes16");
  copy_in(ega, picture("sgz44.exe"), "sgz44.exe");
  ASSERT_EQ(view(ega, "+ + shot:full.png + - - - Enter", {"sgz44.exe"}, "svga", {}).exit_code, 0);
}

TEST(ViewingKeys, SixteenColourModesStayInTheirRows) {
  ScratchDir dir("pixo-modes16");
  copy_in(dir, picture("sgz44.exe"), "sgz44.exe");
  const PcRun run = view(dir, "+ + shot:full.png + - - - Enter", {"/E", "sgz44.exe"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // EGA480, EGA600, EGA768; back down to EGA480, and no further: EGA350 is as wide.
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "12", "29", "37", "29", "12", "3"}));
  const Snapshot full = shot_of(dir, "full.png");
  ASSERT_EQ(full.width, 1024);
  EXPECT_EQ(compare_screen(load(dir, "sgz44.exe"), full, "16"), 0);
}

GifPicture with_colours(GifPicture gif, int key) {
  for (Rgb& c : gif.colours) {
    for (uint8_t* p : {&c.r, &c.g, &c.b}) {
      if (key == 9 && *p > 3) *p -= 4;
    }
    if (key == 2 && c.r < 252) c.r += 4;
  }
  return gif;
}

TEST(ViewingKeys, PaletteKeysAndRestoreIn256Colours) {
  ScratchDir dir("pixo-palette");
  copy_in(dir, picture("sgz40.exe"), "sgz40.exe");
  const PcRun run =
      view(dir, "F9 shot:dark.png Alt+F10 shot:restored.png F2 shot:red.png Enter", {"sgz40.exe"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const GifPicture gif = load(dir, "sgz40.exe");
  EXPECT_EQ(compare_screen(with_colours(gif, 9), shot_of(dir, "dark.png"), "256"), 0);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "restored.png"), "256"), 0);
  EXPECT_EQ(compare_screen(with_colours(gif, 2), shot_of(dir, "red.png"), "256"), 0);
}

TEST(ViewingKeys, PaletteKeysAndInversionIn16Colours) {
  ScratchDir dir("pixo-palette16");
  copy_in(dir, picture("sgz43.exe"), "sgz43.exe");
  const PcRun run = view(dir, "F1 shot:less_red.png Alt+F10 V shot:inverted.png v shot:back.png Enter",
                         {"sgz43.exe"}, "ega");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  GifPicture gif = load(dir, "sgz43.exe");
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "back.png"), "16"), 0);
  GifPicture less_red = gif;
  for (Rgb& c : less_red.colours) c.r = static_cast<uint8_t>(std::max(0, ega_shown(c.r) - 85));
  EXPECT_EQ(compare_screen(less_red, shot_of(dir, "less_red.png"), "16"), 0);
  GifPicture inverted = gif;
  for (Rgb& c : inverted.colours)
    c = {uint8_t(255 - ega_shown(c.r)), uint8_t(255 - ega_shown(c.g)), uint8_t(255 - ega_shown(c.b))};
  EXPECT_EQ(compare_screen(inverted, shot_of(dir, "inverted.png"), "16"), 0);

  // On a VGA in a 16-colour mode V does nothing; in a 256-colour mode it beeps.
  ScratchDir vga("pixo-v-vga");
  copy_in(vga, picture("sgz43.exe"), "sgz43.exe");
  ASSERT_EQ(view(vga, "V shot:same.png Enter", {"sgz43.exe"}, "vga").exit_code, 0);
  EXPECT_EQ(compare_screen(gif, shot_of(vga, "same.png"), "16"), 0);
  ScratchDir svga("pixo-v-svga");
  copy_in(svga, picture("sgz43.exe"), "sgz43.exe");
  ASSERT_EQ(view(svga, "V Z G Enter", {"sgz43.exe"}).exit_code, 0);
  EXPECT_TRUE(has_event(svga, "beep"));
}

// ---- The command line.

TEST(CommandLine, ModeSpecificationsAndLocks) {
  ScratchDir dir("pixo-specs");
  copy_in(dir, picture("sgz40.exe"), "sgz40.exe");
  PcRun run = view(dir, "", {"/VGA480", "sgz40.exe"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Video mode spec error\r\n");
  run = view(dir, "", {"/LVGA400", "sgz40.exe"});
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.out, "Lock mode not available\r\n");
  run = view(dir, "Enter", {"/VGA400,0X5E", "/LVGA400", "sgz40.exe"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "5E", "3"}));
  run = view(dir, "Enter", {"/LXGA480", "sgz40.exe"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(contains(run.out, "Bad lock command\r\n"));
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "2E", "3"}));
  run = view(dir, "Enter", {"/e", "sgz40.exe"});
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "12", "3"}));
  run = view(dir, "Enter", {"/LEGA350", "sgz40.exe"});
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "10", "3"}));
}

TEST(CommandLine, HelpScreen) {
  ScratchDir dir("pixo-help");
  const PcRun run = view(dir, "", {"sgz40.exe", "?"}, "svga", {"--text-on-exit=" + dir.file("help.txt")});
  EXPECT_EQ(run.exit_code, 0);
  const std::string help = dir.read("help.txt");
  EXPECT_TRUE(contains(help, "              GIF file viewer for VGA/EGA ver 3.6"));
  EXPECT_TRUE(contains(help, "    Enter views next marked file, or ends viewing if last file."));
  EXPECT_FALSE(contains(help, "Press any key to return"));
}

TEST(CommandLine, QuitAfterShowKeepsThePicture) {
  ScratchDir dir("pixo-quit");
  copy_in(dir, picture("sgz40.exe"), "SGZ40.GIF");
  const PcRun run = view(dir, "", {"sgz40", "/r"}, "svga", {"--shot-on-exit=" + dir.file("left.png")});
  EXPECT_EQ(run.exit_code, 640 % 256);  // the visible width
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "2E"}));
  EXPECT_EQ(compare_screen(load(dir, "SGZ40.GIF"), shot_of(dir, "left.png"), "256"), 0);

  // Nothing is written either when the picture cannot be read: the code tells (-2).
  ScratchDir none("pixo-quit-none");
  const PcRun missing = view(none, "", {"/R", "sgz40"});
  EXPECT_EQ(missing.exit_code, 254);
  EXPECT_TRUE(missing.out.empty());
}

TEST(CommandLine, FilesThatAreNotPictures) {
  ScratchDir dir("pixo-refused");
  {
    Fixture f = pattern(8, 8, 4);
    write_with_giflib(dir.file("GOOD.GIF"), f);
    std::string bytes = dir.read("GOOD.GIF");
    bytes[4] = '9';
    dir.write("NEWER.GIF", bytes);
  }
  PcRun run = view(dir, "", {"newer.gif"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "NEWER.GIF\r\n is not a valid GIF file\r\n");
  run = view(dir, "", {"missing.gif"});
  EXPECT_EQ(run.out, "MISSING.GIF\r\n is not a valid GIF file\r\n");
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "3"}));
}

TEST(CommandLine, BadCodeInFile) {
  ScratchDir dir("pixo-badcode");
  // A 4x2 picture whose data is a clear code followed by the end code.
  std::string bytes = "GIF87a";
  bytes += std::string("\x04\x00\x02\x00\x81\x00\x00", 7);
  bytes += std::string(12, '\x40');
  bytes += std::string("\x2C\x00\x00\x00\x00\x04\x00\x02\x00\x00\x02\x01\x2C\x00\x3B", 15);
  dir.write("BAD.GIF", bytes);
  const PcRun run = view(dir, "Enter Enter", {"bad.gif"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Bad code in file\r\nPress Enter to continue\r\n" + kLoadingBlock);
}

TEST(CommandLine, FileWithoutImageAndFileCutShort) {
  ScratchDir dir("pixo-noimage");
  std::string bytes = "GIF87a";
  bytes += std::string("\x20\x00\x10\x00\x80\x00\x00", 7);
  bytes += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  bytes += std::string("\x21\xFE\x02hi\x00\x3B", 7);
  dir.write("EMPTY.GIF", bytes);
  PcRun run = view(dir, "Enter", {"empty.gif"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kLoadingBlock);
  run = view(dir, "", {"empty.gif", "/r"});
  EXPECT_EQ(run.exit_code, 0);

  copy_in(dir, picture("sgz40.exe"), "sgz40.exe");
  std::string whole = dir.read("sgz40.exe");
  dir.write("HALF.GIF", whole.substr(0, whole.size() / 2));
  run = view(dir, "shot:half.png Enter", {"half.gif"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kLoadingBlock);
  // The rows that were decoded are on the screen.
  const GifPicture gif = load(dir, "sgz40.exe");
  Snapshot half = shot_of(dir, "half.png");
  half.height = 100;
  half.pixels.resize(640 * 100);
  EXPECT_EQ(compare_screen(gif, half, "256"), 0);
}

// ---- Ctrl-Break and disk errors.

TEST(Interrupts, CtrlBreakEndsWithCodeThree) {
  ScratchDir dir("pixo-break");
  copy_in(dir, picture("sgz40.exe"), "sgz40.exe");
  const PcRun run = view(dir, "Ctrl+Break", {"sgz40.exe"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(modes_set(dir).back(), "3");
}

TEST(Interrupts, DiskErrorEndsWithCodeTwo) {
  for (const char* rule : {"read:1", "read:3"}) {
    ScratchDir dir("pixo-disk");
    copy_in(dir, picture("sgz41.exe"), "sgz41.exe");
    const PcRun run = view(dir, "Enter", {"sgz41.exe"}, "svga", {std::string("--fail-disk=") + rule});
    EXPECT_EQ(run.exit_code, 2) << rule;
    EXPECT_EQ(run.out, "File read/write error-drive may be open or disk unformatted\r\n") << rule;
    EXPECT_EQ(modes_set(dir).back(), "3") << rule;
  }
}

}  // namespace

namespace {

TEST(CommandLine, AdaptersWithoutEnoughVideoMemory) {
  for (const char* adapter : {"ega64", "cga", "hercules"}) {
    ScratchDir dir(std::string("pixo-small-") + adapter);
    copy_in(dir, picture("sgz40.exe"), "sgz40.exe");
    const PcRun run = view(dir, "", {"sgz40.exe"}, adapter);
    EXPECT_EQ(run.exit_code, 0) << adapter;
    EXPECT_EQ(run.out, "You need an EGA with 128K or more video memory to run this program\r\n") << adapter;
  }
  ScratchDir dir("pixo-ega128");
  copy_in(dir, picture("sgz42.exe"), "sgz42.exe");
  const PcRun run = view(dir, "shot:shown.png Enter", {"sgz42.exe"}, "ega128");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(compare_screen(read_gif(dir.file("sgz42.exe")), read_png(dir.file("shown.png")), "16"), 0);
}

}  // namespace

namespace {

int floor_div(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Component p after function key F`key` in a 256-colour mode.
uint8_t after_key(int key, int component, uint8_t p) {
  if (key <= 6) {
    if ((key - 1) / 2 != component) return p;
    if (key % 2 == 1) return p > 3 ? p - 4 : p;
    return p < 252 ? p + 4 : p;
  }
  switch (key) {
    case 7:
      return static_cast<uint8_t>(p - floor_div(p - 128, 32));
    case 8:
      return p > 15 && p < 240 ? static_cast<uint8_t>(p - floor_div(128 - p, 32)) : p;
    case 9:
      return p > 3 ? p - 4 : p;
    default:
      return p < 252 ? p + 4 : p;
  }
}

TEST(ViewingKeys, EveryFunctionKeyIn256Colours) {
  ScratchDir dir("pixo-fkeys");
  copy_in(dir, picture("sgz45.exe"), "sgz45.exe");
  std::string tape;
  for (int key = 1; key <= 10; ++key)
    tape += "F" + std::to_string(key) + " shot:f" + std::to_string(key) + ".png Alt+F10 ";
  tape += "F8 F8 shot:f8twice.png Enter";
  ASSERT_EQ(view(dir, tape, {"sgz45.exe"}).exit_code, 0);
  const GifPicture gif = load(dir, "sgz45.exe");
  for (int key = 1; key <= 10; ++key) {
    GifPicture changed = gif;
    for (Rgb& c : changed.colours)
      c = {after_key(key, 0, c.r), after_key(key, 1, c.g), after_key(key, 2, c.b)};
    EXPECT_EQ(compare_screen(changed, shot_of(dir, "f" + std::to_string(key) + ".png"), "256"), 0)
        << "F" << key;
  }
  GifPicture twice = gif;
  for (Rgb& c : twice.colours) {
    for (int k = 0; k < 2; ++k) c = {after_key(8, 0, c.r), after_key(8, 1, c.g), after_key(8, 2, c.b)};
  }
  EXPECT_EQ(compare_screen(twice, shot_of(dir, "f8twice.png"), "256"), 0);
}

TEST(ViewingKeys, LevelKeysIn16ColoursAndNothingFromF7On) {
  ScratchDir dir("pixo-fkeys16");
  copy_in(dir, picture("sgz42.exe"), "sgz42.exe");
  ASSERT_EQ(view(dir, "F4 F4 F6 shot:up.png Alt+F10 F7 F8 F9 F10 shot:same.png Enter", {"sgz42.exe"}, "ega")
                .exit_code,
            0);
  const GifPicture gif = load(dir, "sgz42.exe");
  GifPicture up = gif;
  for (Rgb& c : up.colours) {
    c = {ega_shown(c.r), static_cast<uint8_t>(std::min(255, ega_shown(c.g) + 170)),
         static_cast<uint8_t>(std::min(255, ega_shown(c.b) + 85))};
  }
  EXPECT_EQ(compare_screen(up, shot_of(dir, "up.png"), "16"), 0);
  EXPECT_EQ(compare_screen(gif, shot_of(dir, "same.png"), "16"), 0);
}

}  // namespace

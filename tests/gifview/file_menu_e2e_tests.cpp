// SPDX-License-Identifier: MIT
// pixo's file menu and slide shows as a person uses them: through the launcher with key tapes,
// text and attribute snapshots, the event log and picture snapshots, in virtual time.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using namespace gifview_e2e;

// A picture of `colours` colours (16 EGA levels or a ramp) made with giflib.
void write_picture(const std::string& path, int width, int height, int colours = 16, int seed = 0) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, false);
  std::vector<GifColorType> table;
  for (int i = 0; i < colours; ++i) {
    if (colours <= 16) {
      table.push_back({uint8_t(85 * (i & 3)), uint8_t(85 * ((i >> 2) & 3)), uint8_t(i & 8 ? 255 : 85)});
    } else {
      table.push_back({uint8_t(i), uint8_t(255 - i), uint8_t((i * 5) & 255)});
    }
  }
  ColorMapObject* map = GifMakeMapObject(colours, table.data());
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> row(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[x] = static_cast<GifPixelType>(((x / 4) ^ (y / 3) ^ seed) % colours);
    EGifPutLine(gif, row.data(), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

PcRun pixo(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& args,
           const std::string& adapter = "svga") {
  std::vector<std::string> command = {bh_test::bin_dir() + "/pixo"};
  command.insert(command.end(), args.begin(), args.end());
  return bh_test::run_headless(dir, tape + "\n", command, {"--adapter=" + adapter, "--timeout=600"});
}

// The log's events without their times, and the times of the mode changes.
std::vector<std::string> modes_set(const ScratchDir& dir) {
  std::vector<std::string> modes;
  for (const std::string& e : bh_test::log_events(dir.read("log"))) {
    if (e.rfind("mode ", 0) == 0) modes.push_back(e.substr(5));
  }
  return modes;
}

struct Timed {
  long ms;
  std::string event;
};
std::vector<Timed> timed_events(const ScratchDir& dir) {
  std::vector<Timed> out;
  for (const std::string& line : bh_test::lines_of(dir.read("log"))) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    out.push_back({std::stol(line.substr(0, blank)), line.substr(blank + 1)});
  }
  return out;
}

std::vector<std::string> screen_rows(const ScratchDir& dir, const std::string& name) {
  return bh_test::lines_of(dir.read(name));
}

// The attribute of a cell in an attribute snapshot (two hex digits a cell).
int attribute_at(const ScratchDir& dir, const std::string& name, int row, int column) {
  return std::stoi(screen_rows(dir, name).at(row).substr(column * 2, 2), nullptr, 16);
}

// The cell of entry i on the page of `first`.
int entry_row(int i, int first = 0) {
  return (i - first) % 20 + 2;
}
int entry_column(int i, int first = 0) {
  return (i - first) / 20 * 20;
}

// Where on the page the highlight is (attribute 60h or 50h at an entry's first cell), as entry
// indices from `first`.
std::vector<int> highlighted(const ScratchDir& dir, const std::string& name, int first = 0) {
  std::vector<int> found;
  for (int i = first; i < first + 80; ++i) {
    const int a = attribute_at(dir, name, entry_row(i, first), entry_column(i, first));
    if (a == 0x60 || a == 0x50) found.push_back(i);
  }
  return found;
}

std::string entry_text(const ScratchDir& dir, const std::string& name, int i, int first = 0) {
  return screen_rows(dir, name).at(entry_row(i, first)).substr(entry_column(i, first), 17);
}

void empty_files(const ScratchDir& dir, int n, int digits = 2) {
  for (int i = 0; i < n; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, digits - number.size(), '0');
    dir.write("F" + number + ".GIF", "");
  }
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- The menu's pages.

TEST(FileMenu, FortyFiveFilesInThreeColumnsAndRightStopsAtTheLast) {
  ScratchDir dir("menu-45");
  empty_files(dir, 45);
  std::string tape;
  for (int i = 0; i < 10; ++i) tape += "Down ";
  tape += "text:page.txt Right attr:at30.attr Right attr:still30.attr Esc";
  const PcRun run = pixo(dir, tape, {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(entry_text(dir, "page.txt", 0), "F00.GIF        0K");
  EXPECT_EQ(entry_text(dir, "page.txt", 19), "F19.GIF        0K");
  EXPECT_EQ(entry_text(dir, "page.txt", 40), "F40.GIF        0K");
  EXPECT_EQ(entry_text(dir, "page.txt", 44), "F44.GIF        0K");
  EXPECT_EQ(screen_rows(dir, "page.txt").at(entry_row(45)).substr(40, 17), std::string(17, ' '));
  EXPECT_EQ(highlighted(dir, "at30.attr"), std::vector<int>{30});
  EXPECT_EQ(highlighted(dir, "still30.attr"), std::vector<int>{30});
  EXPECT_EQ(attribute_at(dir, "at30.attr", entry_row(10), 0), 0x06);  // the old one back to plain
}

TEST(FileMenu, PageDownAndUpAsTheMenuComputes) {
  ScratchDir dir("menu-120");
  empty_files(dir, 120, 3);
  PcRun run =
      pixo(dir,
           "PgDn text:last.txt attr:last.attr PgDn text:again.txt PgUp text:first.txt attr:first.attr "
           "Esc",
           {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The last four columns: entries 40 to 119, the highlight on 40.
  EXPECT_EQ(entry_text(dir, "last.txt", 40, 40), "F040.GIF       0K");
  EXPECT_EQ(entry_text(dir, "last.txt", 119, 40), "F119.GIF       0K");
  EXPECT_EQ(highlighted(dir, "last.attr", 40), std::vector<int>{40});
  EXPECT_EQ(dir.read("again.txt"), dir.read("last.txt"));
  EXPECT_EQ(entry_text(dir, "first.txt", 0), "F000.GIF       0K");
  EXPECT_EQ(highlighted(dir, "first.attr"), std::vector<int>{0});

  // A new page whose first entry is where the highlight was still shows the highlight.
  ScratchDir odd("menu-101");
  empty_files(odd, 101, 3);
  run = pixo(odd, "Right Right PgDn attr:page.attr Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(highlighted(odd, "page.attr", 40), std::vector<int>{40});

  ScratchDir two("menu-200");
  empty_files(two, 200, 3);
  run = pixo(two, "PgDn text:next.txt Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(entry_text(two, "next.txt", 80, 80), "F080.GIF       0K");
  EXPECT_EQ(entry_text(two, "next.txt", 159, 80), "F159.GIF       0K");
}

TEST(FileMenu, OnlyTheFirstFiveHundredAreListed) {
  ScratchDir dir("menu-505");
  empty_files(dir, 505, 3);
  std::string tape;
  for (int i = 0; i < 8; ++i) tape += "PgDn ";
  tape += "text:last.txt Esc";
  const PcRun run = pixo(dir, tape, {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The last page of 500: entries 420 to 499.
  EXPECT_EQ(entry_text(dir, "last.txt", 420, 420), "F420.GIF       0K");
  EXPECT_EQ(entry_text(dir, "last.txt", 499, 420), "F499.GIF       0K");
  EXPECT_FALSE(contains(dir.read("last.txt"), "F500"));
}

TEST(FileMenu, TheScreenAndTheSizesOfItsEntries) {
  ScratchDir dir("menu-sizes");
  dir.write("A.GIF", std::string(1499, 'x'));
  dir.write("B.GIF", std::string(1500, 'x'));
  dir.write("C.GIF", "");
  dir.write("D.GIF", std::string(999500, 'x'));
  dir.write("NOTE.TXT", "not listed");
  std::filesystem::create_directory(dir.file("SUB.GIF"));  // folders are not listed
  const PcRun run = pixo(dir, "text:menu.txt attr:menu.attr Esc", {}, "ega");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto rows = screen_rows(dir, "menu.txt");
  EXPECT_EQ(rows.at(0).substr(0, 3), "EGA");
  EXPECT_EQ(rows.at(0).substr(35, 11), "*.GIF FILES");    // centred at 40 - 11 / 2
  EXPECT_EQ(rows.at(1).substr(0, 14), "640x350x16    ");  // the EGA has only this one
  EXPECT_EQ(rows.at(2).substr(0, 17), "A.GIF          1K");
  EXPECT_EQ(rows.at(3).substr(0, 17), "B.GIF          2K");
  EXPECT_EQ(rows.at(4).substr(0, 17), "C.GIF          0K");
  EXPECT_EQ(rows.at(5).substr(0, 17), "D.GIF          1M");
  EXPECT_EQ(rows.at(6).substr(0, 20), std::string(20, ' '));
  EXPECT_EQ(rows.at(23).substr(0, 75),
            "    SPACE to mark/unmark, ENTER=show, ESC=quit, F1=Help, F2=Slides, F3=Info");
  EXPECT_EQ(rows.at(24).substr(0, 77),
            "   PgDn/PgUp=next/previous screen, Letter=find next file starting with letter");
  EXPECT_EQ(attribute_at(dir, "menu.attr", 0, 0), 0x04);
  EXPECT_EQ(attribute_at(dir, "menu.attr", 0, 35), 0x06);
  EXPECT_EQ(attribute_at(dir, "menu.attr", 1, 0), 0x01);
  EXPECT_EQ(attribute_at(dir, "menu.attr", 2, 0), 0x60);  // the highlight
  EXPECT_EQ(attribute_at(dir, "menu.attr", 3, 0), 0x06);
  EXPECT_EQ(attribute_at(dir, "menu.attr", 23, 4), 0x06);
}

TEST(FileMenu, FindByFirstLetterWalksAndWraps) {
  ScratchDir dir("menu-find");
  for (const char* name : {"ALPHA.GIF", "BETA.GIF", "MAP.GIF", "MOON.GIF", "ZED.GIF"}) dir.write(name, "");
  const PcRun run = pixo(dir, "m attr:1.attr M attr:2.attr m attr:3.attr Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(highlighted(dir, "1.attr"), std::vector<int>{2});
  EXPECT_EQ(highlighted(dir, "2.attr"), std::vector<int>{3});
  EXPECT_EQ(highlighted(dir, "3.attr"), std::vector<int>{2});
}

TEST(FileMenu, SpaceMarksAndMovesOn) {
  ScratchDir dir("menu-mark");
  empty_files(dir, 3);
  const PcRun run = pixo(dir, "Space Space Space attr:marked.attr Space attr:unmarked.attr Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // All three marked; on the last entry the highlight stays on it.
  EXPECT_EQ(attribute_at(dir, "marked.attr", 2, 0), 0x05);
  EXPECT_EQ(attribute_at(dir, "marked.attr", 3, 0), 0x05);
  EXPECT_EQ(attribute_at(dir, "marked.attr", 4, 0), 0x50);
  EXPECT_EQ(attribute_at(dir, "unmarked.attr", 4, 0), 0x60);
}

// ---- Viewing from the menu.

// Ten pictures P0..P9; on a VGA the mode tells P5 (13h), P2 (12h) and P9 (10h) from the others (13h).
void ten_pictures(const ScratchDir& dir) {
  for (int i = 0; i < 10; ++i) {
    const int w = i == 2 || i == 9 ? 640 : i == 5 ? 320 : 100;
    const int h = i == 2 ? 480 : i == 9 ? 350 : i == 5 ? 200 : 100;
    write_picture(dir.file("P" + std::to_string(i) + ".GIF"), w, h, i == 2 || i == 9 ? 16 : 256, i);
  }
}

TEST(FileMenu, MarkedFilesAreViewedInMarkingOrder) {
  ScratchDir dir("menu-marks");
  ten_pictures(dir);
  // Marks 5, 2, 9; Enter views them; Enter goes on to the next.
  const std::string marks =
      "Down Down Down Down Down Space Up Up Up Up Space Down Down Down Down Down Down Space ";
  PcRun run = pixo(dir, marks + "Enter Enter Enter Enter text:back.txt attr:back.attr Esc", {}, "vga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "3", "13", "12", "10", "3", "3"}));
  // Back in the menu, the marks are gone and the highlight where it was.
  EXPECT_EQ(attribute_at(dir, "back.attr", entry_row(5), 0), 0x06);
  EXPECT_EQ(highlighted(dir, "back.attr"), std::vector<int>{9});

  // Escape in the viewing keys of the second stops the sequence.
  run = pixo(dir, marks + "Enter Enter Esc text:stopped.txt Esc", {}, "vga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "3", "13", "12", "3", "3"}));

  // Without marks Enter views the highlighted file.
  run = pixo(dir, "Down Down Enter Enter Esc", {}, "vga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "3", "12", "3", "3"}));
}

TEST(FileMenu, ThePictureShownIsTheFile) {
  ScratchDir dir("menu-shown");
  ten_pictures(dir);
  const PcRun run = pixo(dir, "Down Down Down Down Down Enter shot:p5.png Enter Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const GifPicture gif = read_gif(dir.file("P5.GIF"));
  const Snapshot shot = read_png(dir.file("p5.png"));
  ASSERT_TRUE(gif.ok && shot.ok);
  EXPECT_EQ(compare_screen(gif, shot, "256"), 0);
}

TEST(FileMenu, MessagesAtRowTwentyTwo) {
  ScratchDir dir("menu-messages");
  std::filesystem::create_directories(dir.file("SUBDIRS/DEEPEST"));
  dir.write("SUBDIRS/DEEPEST/BADPICT.GIF", "not a picture");
  dir.write("SUBDIRS/DEEPEST/OTHER.GIF", "");
  const PcRun run =
      pixo(dir, "Enter text:bad.txt F2 text:nomarks.txt Down text:moved.txt attr:moved.attr Esc",
           {"subdirs\\deepest\\*.gif"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bad = "SUBDIRS\\DEEPEST\\BADPICT.GIF is not a valid GIF file";
  ASSERT_GT(bad.size(), 49u);
  EXPECT_EQ(screen_rows(dir, "bad.txt").at(22).substr(0, bad.size() + 1), bad + " ");
  EXPECT_EQ(screen_rows(dir, "bad.txt").at(0).substr(27, 27), "SUBDIRS\\DEEPEST\\*.GIF FILES");
  const std::string none = "No files marked for slides";
  EXPECT_EQ(screen_rows(dir, "nomarks.txt").at(22).substr(0, none.size() + 1), none + " ");
  // Moving the highlight blanks the whole message, however long.
  EXPECT_EQ(screen_rows(dir, "moved.txt").at(22), std::string(80, ' '));
  EXPECT_EQ(highlighted(dir, "moved.attr"), std::vector<int>{1});
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "3", "3"}));  // the menu never left
}

TEST(FileMenu, AMessageLongerThanTheRowStaysOnIt) {
  ScratchDir dir("menu-long-message");
  const std::string folders = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
  std::filesystem::create_directories(dir.file(folders));
  dir.write(folders + "/BADPICT.GIF", "not a picture");
  std::string prefix = folders;
  std::replace(prefix.begin(), prefix.end(), '/', '\\');
  const PcRun run = pixo(dir, "text:before.txt Enter text:after.txt Esc", {prefix + "\\*.GIF"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string message = prefix + "\\BADPICT.GIF is not a valid GIF file";
  ASSERT_GT(message.size(), 80u);
  const auto before = screen_rows(dir, "before.txt");
  const auto after = screen_rows(dir, "after.txt");
  EXPECT_EQ(after.at(22), message.substr(0, 80));
  EXPECT_EQ(after.at(23), before.at(23));
  EXPECT_EQ(after.at(24), before.at(24));
}

TEST(FileMenu, AFileThatFailsAfterAPictureTellsOnTheMenu) {
  ScratchDir dir("menu-fails-later");
  write_picture(dir.file("A.GIF"), 64, 64);
  dir.write("B.GIF", "not a picture");
  const PcRun run = pixo(dir, "Space Space Enter Enter text:told.txt Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string told = "B.GIF is not a valid GIF file";
  EXPECT_EQ(screen_rows(dir, "told.txt").at(22).substr(0, told.size()), told);
  EXPECT_EQ(screen_rows(dir, "told.txt").at(2).substr(0, 5), "A.GIF");
}

TEST(FileMenu, BadCodeInFileThenTheMenuAgain) {
  ScratchDir dir("menu-badcode");
  std::string bytes = "GIF87a";
  bytes += std::string("\x04\x00\x02\x00\x81\x00\x00", 7);
  bytes += std::string(12, '\x40');
  bytes += std::string("\x2C\x00\x00\x00\x00\x04\x00\x02\x00\x00\x02\x01\x2C\x00\x3B", 15);
  dir.write("BAD.GIF", bytes);
  const PcRun run = pixo(dir, "Enter Enter text:error.txt Enter text:menu.txt Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "Bad code in file\r\nFile error\r\nPress Enter to continue\r\n"));
  EXPECT_EQ(screen_rows(dir, "menu.txt").at(2).substr(0, 7), "BAD.GIF");
}

TEST(FileMenu, HelpFromTheMenu) {
  ScratchDir dir("menu-help");
  empty_files(dir, 2);
  const PcRun run = pixo(dir, "F1 text:help.txt x text:menu.txt Esc", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto help = screen_rows(dir, "help.txt");
  EXPECT_EQ(help.at(0).substr(0, 49), "              GIF file viewer for VGA/EGA ver 3.6");
  EXPECT_EQ(help.at(24).substr(0, 45), "                      Press any key to return");
  EXPECT_EQ(screen_rows(dir, "menu.txt").at(2).substr(0, 7), "F00.GIF");
  EXPECT_EQ(modes_set(dir), (std::vector<std::string>{"3", "3", "3"}));  // only the screen was cleared
}

TEST(FileMenu, InformationOnAPictureOnAPureEga) {
  ScratchDir dir("menu-info");
  std::filesystem::copy_file(bh_test::disk_dir() + "/sgz40.exe", dir.file("BIG.GIF"));
  write_picture(dir.file("SMALL.GIF"), 40, 30, 16);
  const PcRun run = pixo(dir, "F3 text:big.txt Down F3 text:small.txt Esc", {}, "ega");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The distinct EGA values among the picture's 256 colours.
  const GifPicture gif = read_gif(dir.file("BIG.GIF"));
  ASSERT_TRUE(gif.ok);
  std::set<int> values;
  const auto level = [](int c) { return c < 64 ? 0 : c < 128 ? 1 : c < 192 ? 2 : 3; };
  for (const Rgb& c : gif.colours) values.insert(level(c.r) * 16 + level(c.g) * 4 + level(c.b));
  const std::string big = "Pic = 640x480x256 colors, " + std::to_string(values.size()) + " unique EGA colors";
  EXPECT_EQ(screen_rows(dir, "big.txt").at(22).substr(0, big.size() + 1), big + " ");
  const std::string small = "Pic = 40x30x16 colors";
  EXPECT_EQ(screen_rows(dir, "small.txt").at(22).substr(0, small.size() + 1), small + " ");
}

TEST(FileMenu, PathsThatCannotBeListed) {
  ScratchDir dir("menu-none");
  dir.write("A.TXT", "");
  PcRun run = pixo(dir, "", {"NOSUCH\\*.GIF"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "Invalid path\r\n");
  run = pixo(dir, "", {"*.GIF"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "No files found\r\n");
  run = pixo(dir, "text:menu.txt Esc", {".TXT"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(screen_rows(dir, "menu.txt").at(2).substr(0, 5), "A.TXT");
}

TEST(FileMenu, SlidesOfTheMarkedFilesEveryFiveSeconds) {
  ScratchDir dir("menu-slides");
  ten_pictures(dir);
  const PcRun run =
      pixo(dir, "Down Down Space Down Down Down Space F2 wait:12s x text:back.txt Esc", {}, "vga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<Timed> shows;
  long key = -1;
  for (const Timed& t : timed_events(dir)) {
    if (t.event == "mode 13" || t.event == "mode 12") shows.push_back(t);
    if (t.event == "key x") key = t.ms;
  }
  ASSERT_GE(shows.size(), 4u);
  ASSERT_GT(key, 0);
  for (std::size_t i = 0; i < shows.size(); ++i) {
    EXPECT_EQ(shows[i].event, i % 2 ? "mode 13" : "mode 12") << i;
    if (i > 0) {
      EXPECT_GE(shows[i].ms - shows[i - 1].ms, 5000) << i;
      EXPECT_LT(shows[i].ms - shows[i - 1].ms, 5300) << i;
    }
  }
  EXPECT_GT(shows.back().ms, key);  // the picture decoded when the key came is still shown
  EXPECT_LT(shows[shows.size() - 2].ms, key);
  EXPECT_EQ(screen_rows(dir, "back.txt").at(2).substr(0, 6), "P0.GIF");
}

}  // namespace

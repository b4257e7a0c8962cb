// SPDX-License-Identifier: MIT
// The picture menu, both builds: the drawing, the moves, every title's command line, a fresh start
// after each picture, Esc, and a long use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/menus/menu_run.h"
#include "tests/support/run_pc.h"

extern char** environ;

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using menus_test::command_lines;
using menus_test::expect_screen;
using menus_test::lines_of;
using menus_test::run_with_tape;

std::string snap(const std::string& name) {
  return "text:" + name + ".txt attr:" + name + ".attr";
}

std::string repeat(const std::string& token, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += token + " ";
  return out;
}

// The attribute of a cell of an attribute snapshot (1-based).
std::string cell_attr(const std::string& snapshot, int row, int column) {
  return lines_of(snapshot).at(row - 1).substr((column - 1) * 2, 2);
}

// The title rows drawn red, by title number.
std::vector<int> red_titles(const std::string& attr) {
  std::vector<int> red;
  for (int title = 1; title <= 10; ++title) {
    if (cell_attr(attr, 2 * title + 1, 31) == "4F") red.push_back(title);
  }
  return red;
}

class PictureMenu : public ::testing::TestWithParam<std::string> {};

TEST_P(PictureMenu, DrawingAndEscape) {
  const std::string program = GetParam();
  ScratchDir dir("picmenu-draw");
  const PcRun run = run_with_tape(dir, snap("start") + " Esc\n", {program});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  expect_screen(dir, "start", program + "_menu");
  expect_screen(dir, "end", program + "_menu");  // Esc ends at once, the menu stays
  EXPECT_TRUE(command_lines(dir).empty());
}

TEST_P(PictureMenu, MovesWithArrowsAndLetters) {
  const std::string program = GetParam();
  ScratchDir dir("picmenu-move");
  const std::string tape = "Up " + snap("up_at_first") +    // redraws, changes nothing
                           " Down Down " + snap("third") +  //
                           " x p h Left Right PgDn Home End Tab 8 " + snap("others") +  // nothing
                           " " + repeat("P", 9) + snap("tenth") +  // "P" is Down; stops at 10
                           " " + repeat("H", 9) + snap("first") +  // "H" is Up
                           " Esc\n";
  const PcRun run = run_with_tape(dir, tape, {program});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  expect_screen(dir, "up_at_first", program + "_menu");
  EXPECT_EQ(red_titles(dir.read("third.attr")), std::vector<int>{3});
  EXPECT_EQ(dir.read("others.attr"), dir.read("third.attr"));
  EXPECT_EQ(red_titles(dir.read("tenth.attr")), std::vector<int>{10});
  if (program == "sgz39") expect_screen(dir, "tenth", "sgz39_menu_title10");
  // Back on title 1: the titles left behind have colour 8, which shows as black like 0.
  expect_screen(dir, "first", program + "_menu");
}

TEST_P(PictureMenu, EveryTitleWithEnterAndSpace) {
  const std::string program = GetParam();
  ScratchDir dir("picmenu-pictures");
  std::string tape;
  std::vector<std::string> expected;
  for (int title = 1; title <= 10; ++title) {
    for (const char* key : {"Enter", "Space"}) {
      // After each picture the menu starts afresh on title 1.
      tape += repeat("Down", title - 1) + key + "\n";
      expected.push_back("sgz31 sgz4" + std::to_string(title - 1) + ".exe");
    }
    if (title == 1) tape += snap("after_picture") + "\n";
  }
  tape += "Down Down Enter " + snap("after_third") + " Esc\n";
  expected.push_back("sgz31 sgz42.exe");
  const PcRun run = run_with_tape(dir, tape, {program});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(command_lines(dir), expected);
  // Yellow on black cleared the screen; the menu is drawn again over it with title 1 selected.
  if (program == "sgz39") expect_screen(dir, "after_picture", "sgz39_menu_after_picture");
  EXPECT_EQ(dir.read("after_third.attr"), dir.read("after_picture.attr"));
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, PictureMenu, ::testing::Values("sgz39", "kepek"));

TEST(PictureMenu, BuildsDifferOnlyInTheTenthTitle) {
  const auto sgz39 = lines_of([] {
    ScratchDir dir("picmenu-sgz39");
    run_with_tape(dir, "Esc\n", {"sgz39"});
    return dir.read("end.txt");
  }());
  const auto kepek = lines_of([] {
    ScratchDir dir("picmenu-kepek");
    run_with_tape(dir, "Esc\n", {"kepek"});
    return dir.read("end.txt");
  }());
  ASSERT_EQ(sgz39.size(), 25u);
  ASSERT_EQ(kepek.size(), 25u);
  for (int row = 1; row <= 25; ++row) {
    if (row == 21) continue;
    EXPECT_EQ(sgz39[row - 1], kepek[row - 1]) << "row " << row;
  }
  EXPECT_EQ(sgz39[20].substr(30, 17), "  Virtual Reality");
  EXPECT_EQ(kepek[20].substr(30, 17), " Virtual Reality ");
}

// The guide article on the disk lists the pictures as "N. TITLE (SGZNN)", in code page 437.
std::vector<std::pair<std::string, std::string>> guide_entries() {
  std::vector<std::pair<std::string, std::string>> entries;
  std::ifstream in(bh_test::disk_dir() + "/sgz50.exe", std::ios::binary);
  const std::regex entry(R"(^\s+\d+\. (.+) \((SGZ\d\d)\)\r?$)");
  for (std::string line; std::getline(in, line);) {
    std::string utf8;
    for (const char ch : line) {  // the accented letters the titles use
      switch (static_cast<unsigned char>(ch)) {
        case 0x82:
          utf8 += "é";
          break;
        case 0xA0:
          utf8 += "á";
          break;
        case 0x94:
          utf8 += "ö";
          break;
        default:
          utf8 += ch;
      }
    }
    std::smatch m;
    if (std::regex_match(utf8, m, entry)) entries.emplace_back(m[1], m[2]);
  }
  return entries;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

TEST(PictureMenu, GuideArticleNamesEachPictureAsTheMenuDoes) {
  ScratchDir dir("picmenu-guide");
  ASSERT_EQ(run_with_tape(dir, "Esc\n", {"kepek"}).exit_code, 0);
  const auto screen = lines_of(dir.read("end.txt"));
  const auto entries = guide_entries();
  ASSERT_EQ(entries.size(), 10u);
  for (int title = 1; title <= 10; ++title) {
    // Title i is on row 2i + 1 from column 31; its file is sgz4(i-1).exe.
    std::string shown = trimmed(screen.at(2 * title).substr(30));
    if (shown.ends_with("BYTE HERALD #05")) shown = trimmed(shown.substr(0, shown.size() - 15));  // row 11
    EXPECT_EQ(entries[title - 1].first, shown) << title;
    EXPECT_EQ(entries[title - 1].second, "SGZ4" + std::to_string(title - 1)) << title;
  }
}

// The menu started directly (it makes its own machine from PC_OPTIONS), so the peak memory of
// its process and the interpreter processes below it is what wait4 reports.
long peak_memory_kb(const ScratchDir& dir, const std::string& tape) {
  dir.write("tape", tape);
  const std::string options = "PC_OPTIONS=--display=none --clock=virtual --keys=" + dir.file("tape") +
                              " --text-on-exit=" + dir.file("end.txt");
  // Under AddressSanitizer freed memory is held back for a while; without that quarantine the
  // peak shows what the program keeps, as in an ordinary build.
  std::vector<std::string> env_strings = {options, "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("PC_OPTIONS=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
      env_strings.push_back(entry);
  }
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  const std::string program = bh_test::bin_dir() + "/sgz39";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

TEST(PictureMenu, LongUseNeedsNoMoreMemoryThanAShortOne) {
  if (bh_test::built_with_address_sanitizer()) {
    GTEST_SKIP() << "peak memory under AddressSanitizer is the sanitizer's, not the program's";
  }
  ScratchDir dir("picmenu-long");
  // Both tapes are equally long (the launcher keeps the tape in the machine): one with keys the
  // menu ignores, one with 10,000 moves and 101 pictures. The last picture starts normally in both.
  std::string idle_tape, busy_tape;
  for (int round = 0; round < 100; ++round) {
    idle_tape += repeat("x x", 49) + "x x\n";
    busy_tape += repeat("Down Up", 49) + "Down Enter\n";
  }
  idle_tape += repeat("x x", 50) + "Enter " + snap("last") + " Esc\n";
  busy_tape += repeat("Down Up", 50) + "Enter " + snap("last") + " Esc\n";
  const long idle_use = peak_memory_kb(dir, idle_tape);
  const long busy_use = peak_memory_kb(dir, busy_tape);
  ASSERT_GT(idle_use, 0);
  ASSERT_GT(busy_use, 0);
  EXPECT_LT(busy_use, idle_use + 1024) << "kB: ignored keys " << idle_use << ", long use " << busy_use;
  expect_screen(dir, "last", "sgz39_menu_after_picture");
}

TEST(PictureMenu, ShowsAPictureOfTheIssuesDiskAndComesBack) {
  const std::string disk = MENUS_DISK_DIR;
  if (!std::filesystem::exists(disk + "/sgz31.exe") || !std::filesystem::exists(disk + "/sgz40.exe")) {
    GTEST_SKIP() << "the viewer or the pictures are not on the disk yet";
  }
  ScratchDir dir("picmenu-disk");
  dir.write("tape", "Enter wait:500ms Esc " + snap(dir.file("back")) + " Esc\n");
  const PcRun run = bh_test::run_pc({"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"),
                                     "--log=" + dir.file("log"), "sgz39.exe"},
                                    disk);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The viewer showed the picture in a graphics mode and left the text mode; the menu starts afresh.
  const auto events = bh_test::log_events(dir.read("log"));
  const auto viewer = std::find(events.begin(), events.end(), "command sgz31 sgz40.exe");
  ASSERT_NE(viewer, events.end());
  const auto graphics = std::find_if(
      viewer, events.end(), [](const std::string& e) { return e.rfind("mode ", 0) == 0 && e != "mode 3"; });
  EXPECT_NE(graphics, events.end()) << dir.read("log");
  expect_screen(dir, "back", "sgz39_menu_after_picture");
}

}  // namespace

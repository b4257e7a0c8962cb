// SPDX-License-Identifier: MIT
// The file menu's entries, its page arithmetic, find by first letter and the marks; the directory
// listing on a machine made in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "programs/gifview/file_menu.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/tests/viewer_record.h"

namespace {

namespace fs = std::filesystem;
using gifview::MenuEntry;
using gifview::MenuMove;
using gifview_test::menu;

TEST(MenuEntry, NameSizeAndRoundingInEighteenBytes) {
  struct Case {
    const char* name;
    uint32_t size;
    const char* text;
  };
  const Case cases[] = {
      {"A.GIF", 1499, "A.GIF          1K"},
      {"A.GIF", 1500, "A.GIF          2K"},
      {"EMPTY.GIF", 0, "EMPTY.GIF      0K"},
      {"ABCDEFGH.GIF", 999499, "ABCDEFGH.GIF 999K"},
      // From 999,500 bytes "%3dK" would need four places: millions keep the entry in its 18 bytes.
      {"ABCDEFGH.GIF", 999500, "ABCDEFGH.GIF   1M"},
      {"BIG.GIF", 25499999, "BIG.GIF       25M"},
      {"HUGE.GIF", 0xFFFFFFFFu, "HUGE.GIF     999M"},
  };
  for (const Case& c : cases) {
    struct {
      MenuEntry entry;
      char guard[4];
    } block;
    std::memset(&block, 'X', sizeof block);
    gifview::format_entry(block.entry, c.name, c.size);
    EXPECT_STREQ(block.entry.text, c.text) << c.size;
    EXPECT_EQ(std::string(block.guard, 4), "XXXX") << c.size;
  }
}

// A menu of `n` entries "Fnnn.GIF", on the page of `first` with the cursor at `cursor`.
class MenuPages : public ::testing::Test {
 protected:
  std::vector<MenuEntry> entries;

  void make(int n, int first = 0, int cursor = 0) {
    entries.assign(n, MenuEntry{});
    for (int i = 0; i < n; ++i)
      gifview::format_entry(entries[i], ("F" + std::to_string(1000 + i)).c_str(), 0);
    menu = gifview::MenuState{};
    menu.entries = entries.data();
    menu.count = n;
    menu.first = first;
    menu.page_last = std::min(first + 79, n - 1);
    menu.menu_cursor = menu.old_cursor = cursor;
  }
  // The page bounds as a new page sets them.
  void settle() { menu.page_last = std::min(menu.first + 79, menu.count - 1); }
};

TEST_F(MenuPages, KeysMoveAsTheMenuComputes) {
  struct Case {
    int n, first, cursor;
    MenuMove move;
    int want_first, want_cursor;
    bool new_page;
  };
  const Case cases[] = {
      // 45 files: Right from 10 to 30; from 30 nothing (there is no entry 50).
      {45, 0, 10, MenuMove::right, 0, 30, false},
      {45, 0, 30, MenuMove::right, 0, 30, false},
      {45, 0, 30, MenuMove::left, 0, 10, false},
      {45, 0, 5, MenuMove::left, 0, 5, false},
      {45, 0, 44, MenuMove::down, 0, 44, false},
      {45, 0, 0, MenuMove::up, 0, 0, false},
      // 120 files: PgDn moves past the end and shows the last four columns, 40..119.
      {120, 0, 7, MenuMove::page_down, 40, 40, true},
      {120, 40, 40, MenuMove::page_down, 40, 40, false},
      {120, 40, 40, MenuMove::page_up, 0, 0, true},
      {120, 0, 0, MenuMove::page_up, 0, 0, false},
      // 200 files: PgDn from the first page shows 80..159.
      {200, 0, 0, MenuMove::page_down, 80, 80, true},
      {200, 80, 80, MenuMove::page_down, 120, 120, true},
      {200, 160, 170, MenuMove::page_up, 80, 80, true},
      // Stepping off a page by a column or a line brings a new page.
      {200, 0, 79, MenuMove::down, 20, 80, true},
      {200, 20, 20, MenuMove::up, 0, 19, true},
      {200, 0, 65, MenuMove::right, 20, 85, true},
      {200, 20, 25, MenuMove::left, 0, 5, true},
      {200, 120, 190, MenuMove::right, 120, 190, false},  // 199 is the last: no 210
      {200, 100, 179, MenuMove::right, 120, 199, true},
  };
  for (const Case& c : cases) {
    make(c.n, c.first, c.cursor);
    const bool new_page = gifview::move_cursor(c.move);
    if (new_page) settle();
    const std::string what = std::to_string(c.n) + " files, cursor " + std::to_string(c.cursor) + ", move " +
                             std::to_string(static_cast<int>(c.move));
    EXPECT_EQ(new_page, c.new_page) << what;
    EXPECT_EQ(menu.first, c.want_first) << what;
    EXPECT_EQ(menu.menu_cursor, c.want_cursor) << what;
    EXPECT_LE(menu.first, menu.menu_cursor) << what;
    EXPECT_LE(menu.menu_cursor, menu.page_last) << what;
  }
  make(120);
  gifview::move_cursor(MenuMove::page_down);
  EXPECT_EQ(menu.page_last, 119);
}

TEST_F(MenuPages, FindByFirstLetterWalksAndWraps) {
  const char* names[] = {"ALPHA.GIF", "BETA.GIF", "MAP.GIF", "MOON.GIF", "ZED.GIF"};
  make(5);
  for (int i = 0; i < 5; ++i) gifview::format_entry(entries[i], names[i], 100);
  std::vector<int> walked;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(gifview::find_by_letter('M'));
    walked.push_back(menu.menu_cursor);
  }
  EXPECT_EQ(walked, (std::vector<int>{2, 3, 2}));
  EXPECT_FALSE(gifview::find_by_letter('Q'));  // no such entry: nothing happens
  EXPECT_EQ(menu.menu_cursor, 2);
  EXPECT_FALSE(gifview::find_by_letter('A'));
  EXPECT_EQ(menu.menu_cursor, 0);

  // Entries beyond the page bring the page forward by columns until they are on it, or back.
  make(300, 0, 0);
  gifview::format_entry(entries[250], "XRAY.GIF", 0);
  EXPECT_TRUE(gifview::find_by_letter('X'));
  EXPECT_EQ(menu.menu_cursor, 250);
  EXPECT_EQ(menu.first, 180);
  EXPECT_EQ(menu.page_last, 259);
  gifview::format_entry(entries[5], "A.GIF", 0);
  EXPECT_TRUE(gifview::find_by_letter('A'));
  EXPECT_EQ(menu.first, 0);
  EXPECT_EQ(menu.menu_cursor, 5);
}

TEST_F(MenuPages, MarksKeepTheirOrder) {
  make(20);
  for (int i : {5, 2, 9}) EXPECT_TRUE(gifview::toggle_mark(i));
  EXPECT_EQ(std::vector<int>(menu.marks, menu.marks + menu.mark_count), (std::vector<int>{5, 2, 9}));
  EXPECT_FALSE(gifview::toggle_mark(2));
  EXPECT_TRUE(gifview::toggle_mark(2));
  EXPECT_EQ(std::vector<int>(menu.marks, menu.marks + menu.mark_count), (std::vector<int>{5, 9, 2}));
  EXPECT_TRUE(gifview::is_marked(9));
  EXPECT_FALSE(gifview::is_marked(3));
}

// read_directory on drive C: of a machine made here.
class Directory : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    folder = fs::temp_directory_path() / ("gifview_dir_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder / "SUB");
    pc::MachineOptions options = pc::headless_options();
    options.drives = {{'C', folder.string()}};
    ASSERT_FALSE(pc::make_headless_machine(options).has_value());
    char name[] = "C:\\PIXO.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  void TearDown() override {
    pc::dos_leave_program(0);
    pc::release_machine();
    fs::remove_all(folder);
  }
};

TEST_F(Directory, AtMostFiveHundredNormalFiles) {
  for (int i = 0; i < 505; ++i) std::ofstream(folder / ("P" + std::to_string(1000 + i) + ".GIF")) << "GIF";
  std::ofstream(folder / ".HIDDEN.GIF") << "x";
  std::vector<MenuEntry> entries(gifview::kMaxEntries + 10);
  ASSERT_EQ(gifview::read_directory("*.GIF", entries.data()), 500);
  EXPECT_STREQ(entries[0].text, "P1000.GIF      0K");
  EXPECT_STREQ(entries[499].text, "P1499.GIF      0K");
  EXPECT_EQ(entries[500].text[0], 0);  // nothing past the 500th

  EXPECT_EQ(gifview::read_directory("SUB\\*.GIF", entries.data()), -pc::kDosNoMoreFiles);
  EXPECT_EQ(gifview::read_directory("NOSUCH\\*.GIF", entries.data()), -pc::kDosPathNotFound);
  EXPECT_EQ(gifview::read_directory("*", entries.data()), -pc::kDosNoMoreFiles);  // folders are left out
}

}  // namespace

// SPDX-License-Identifier: MIT
// The title screen, the main menu and the drop-downs, as a person meets them.
#include <gtest/gtest.h>

#include "tests/reader/reader_run.h"

namespace reader_test {
namespace {

// A text and an attribute snapshot of the screen once the program waits again.
std::string snap(const std::string& name) {
  return " idle text:" + name + ".txt attr:" + name + ".attr ";
}

struct Shot {
  std::string text, attr;
};
Shot shot(const ScratchDir& dir, const std::string& name) {
  return {dir.read(name + ".txt"), dir.read(name + ".attr")};
}

void expect_golden(const Shot& s, const std::string& golden) {
  expect_screen(golden + ".txt", s.text);
  expect_screen(golden + ".attr", s.attr);
}

TEST(TitleScreen, CellForCellAndColourForColour) {
  ScratchDir dir("reader-title");
  run_reader(dir, snap("title") + "quit\n");
  expect_golden(shot(dir, "title"), "title");
  // The bar stops at column 78; the border is blue once the title screen is up.
  EXPECT_EQ(attr_at(dir.read("title.attr"), 1, 78), "30");
  EXPECT_EQ(attr_at(dir.read("title.attr"), 1, 79), "00");
}

struct DropdownCase {
  const char* key;
  const char* golden;
};

class DropdownScreen : public ::testing::TestWithParam<DropdownCase> {};

// Each drop-down over the title screen: marks, frame, titles, colours; Esc leaves the title screen
// exactly as it was, marks on the bar included.
TEST_P(DropdownScreen, DrawsAsTheTableGivesAndLeavesNoTrace) {
  ScratchDir dir("reader-dropdown");
  run_reader(dir, std::string(GetParam().key) + snap("open") + "Esc" + snap("closed") + "quit\n");
  expect_golden(shot(dir, "open"), GetParam().golden);
  expect_golden(shot(dir, "closed"), "title");
}

INSTANTIATE_TEST_SUITE_P(
    AllSix, DropdownScreen,
    ::testing::Values(DropdownCase{"n", "dropdown_news"}, DropdownCase{"t", "dropdown_top"},
                      DropdownCase{"f", "dropdown_farasztas"}, DropdownCase{"p", "dropdown_programokrol"},
                      DropdownCase{"u", "dropdown_userek"}, DropdownCase{"k", "dropdown_kep"}),
    [](const auto& info) { return std::string(info.param.golden); });

// Which drop-down a main-menu key opens ("" for none): the hot letters in both cases, and the
// arrows that share their codes.
TEST(MainMenu, KeysOpenTheirDropdowns) {
  const std::pair<const char*, const char*> cases[] = {
      {"N", "dropdown_news"},      {"T", "dropdown_top"},
      {"F", "dropdown_farasztas"}, {"P", "dropdown_programokrol"},
      {"U", "dropdown_userek"},    {"K", "dropdown_kep"},
      {"Left", "dropdown_kep"},    {"Down", "dropdown_programokrol"},
  };
  ScratchDir dir("reader-main-keys");
  std::string tape;
  int i = 0;
  for (const auto& [key, golden] : cases)
    tape += std::string(key) + snap("k" + std::to_string(i++)) + "Esc\n";
  run_reader(dir, tape + "quit\n");
  i = 0;
  for (const auto& [key, golden] : cases) {
    SCOPED_TRACE(key);
    expect_golden(shot(dir, "k" + std::to_string(i++)), golden);
  }
}

TEST(MainMenu, UpRightAndOtherKeysDoNothing) {
  ScratchDir dir("reader-main-idle");
  run_reader(dir,
             "Up Right Enter Space Home End PgDn x 7 F1" + snap("still") + "n" + snap("news") + "quit\n");
  expect_golden(shot(dir, "still"), "title");
  expect_golden(shot(dir, "news"), "dropdown_news");
}

TEST(MainMenu, EscSaysFarewellAndEnds) {
  ScratchDir dir("reader-farewell");
  const ReaderRun run = run_reader(dir, "Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  expect_screen("farewell.txt", run.text);
  expect_screen("farewell.attr", run.attr);
}

// Selected title red, the others cyan, on the rows of the News drop-down.
std::vector<int> red_rows(const std::string& attr, int first_row, int last_row, int column) {
  std::vector<int> rows;
  for (int r = first_row; r <= last_row; r += 2) {
    if (attr_at(attr, r, column) == "4F")
      rows.push_back(r);
    else
      EXPECT_EQ(attr_at(attr, r, column), "3F") << "row " << r;
  }
  return rows;
}

TEST(Dropdown, UpAndDownStopAtTheEnds) {
  ScratchDir dir("reader-updown");
  std::string nine_downs;
  for (int i = 0; i < 9; ++i) nine_downs += "Down ";
  run_reader(dir, "n Up" + snap("top") + "Down" + snap("second") + nine_downs + snap("last") + "Down" +
                      snap("still_last") + "k Up Down" + snap("kep") + "quit\n");
  expect_golden(shot(dir, "top"), "dropdown_news");
  EXPECT_EQ(red_rows(dir.read("second.attr"), 3, 21, 14), std::vector<int>{5});
  EXPECT_EQ(red_rows(dir.read("last.attr"), 3, 21, 14), std::vector<int>{21});
  EXPECT_EQ(dir.read("still_last.attr"), dir.read("last.attr"));
  EXPECT_EQ(dir.read("still_last.txt"), dir.read("last.txt"));
}

TEST(Dropdown, LettersActAsArrows) {
  ScratchDir dir("reader-letters");
  write_all_articles(dir);
  // "P" down twice, "H" up once: the second title; "M" and "K" go round the ring and back.
  run_reader(dir, "n P P H" + snap("second") + "M" + snap("top") + "K" + snap("news") + "P Enter" +
                      snap("page") + "quit\n");
  EXPECT_EQ(red_rows(dir.read("second.attr"), 3, 21, 14), std::vector<int>{5});
  expect_golden(shot(dir, "top"), "dropdown_top");
  expect_golden(shot(dir, "news"), "dropdown_news");
  EXPECT_EQ(cells(dir.read("page.txt"), 2, 3, 13), "file sgz01 ");
}

TEST(Dropdown, RightAndLeftGoRoundTheRing) {
  const char* ring[] = {"dropdown_news",         "dropdown_top",    "dropdown_farasztas",
                        "dropdown_programokrol", "dropdown_userek", "dropdown_kep"};
  ScratchDir dir("reader-ring");
  std::string tape = "n";
  for (int i = 1; i <= 6; ++i) tape += " Right" + snap("r" + std::to_string(i));
  for (int i = 1; i <= 6; ++i) tape += " Left" + snap("l" + std::to_string(i));
  run_reader(dir, tape + "quit\n");
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    expect_golden(shot(dir, "r" + std::to_string(i)), ring[i % 6]);
    expect_golden(shot(dir, "l" + std::to_string(i)), ring[(6 - i) % 6]);
  }
}

TEST(Dropdown, EveryOpeningStartsAtTheFirstTitle) {
  ScratchDir dir("reader-first-title");
  write_all_articles(dir);
  run_reader(dir, "n Down Down Esc n" + snap("again") + "Down Down Right Left" + snap("round") +
                      "Esc u Down Down Enter Esc" + snap("back") + "quit\n");
  expect_golden(shot(dir, "again"), "dropdown_news");
  expect_golden(shot(dir, "round"), "dropdown_news");
  // Back from the pager over the page of "Virusfajták 1.": Userek with its first title selected.
  EXPECT_EQ(red_rows(dir.read("back.attr"), 3, 11, 55), std::vector<int>{3});
}

TEST(Dropdown, EnterAndSpaceOpenTheSelectedArticle) {
  ScratchDir dir("reader-open");
  write_all_articles(dir);
  run_reader(dir, "n Down Down Enter" + snap("contacts") + "k Space" + snap("kep") +
                      "u Down Down Down Down Space" + snap("virus3") + "quit\n");
  EXPECT_EQ(cells(dir.read("contacts.txt"), 2, 3, 13), "file sgz02 ");
  EXPECT_EQ(cells(dir.read("contacts.txt"), 3, 3, 13), "second line");
  // "sgz50.exe" is an article like any other: its text is shown, no program is started.
  EXPECT_EQ(cells(dir.read("kep.txt"), 2, 3, 17), "file sgz50.exe ");
  EXPECT_EQ(cells(dir.read("virus3.txt"), 2, 3, 13), "file sgz29 ");
}

TEST(Dropdown, OverAPageRestoresThePageAndEscLeavesItInert) {
  ScratchDir dir("reader-over-page");
  write_article(dir, "sgz00", numbered_lines("news", 40));
  run_reader(dir, "n Enter" + snap("page") + "n Right" + snap("top_over_page") + "Esc" + snap("main") +
                      "PgDn Up End Home" + snap("inert") + "Down" + snap("programokrol") + "quit\n");
  const std::string page = dir.read("page.txt");
  const std::string top = dir.read("top_over_page.txt");
  // The page is back where Top does not cover it, and News's marks are gone from the bar.
  EXPECT_EQ(cells(top, 1, 13, 13), cells(page, 1, 13, 13));
  EXPECT_EQ(cells(top, 1, 18, 18), cells(page, 1, 18, 18));
  EXPECT_EQ(cells(top, 1, 19, 19), "│");
  EXPECT_EQ(cells(top, 1, 29, 29), "│");
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(cells(top, r, 3, 18), cells(page, r, 3, 18)) << "row " << r;
  EXPECT_EQ(cells(top, 14, 3, 78), cells(page, 14, 3, 78));
  // Esc: the page stays, scrolling keys do nothing, and Down opens Programokról over it.
  EXPECT_EQ(dir.read("main.txt"), page);
  EXPECT_EQ(dir.read("inert.txt"), page);
  EXPECT_EQ(dir.read("inert.attr"), dir.read("page.attr"));
  const std::string prog = dir.read("programokrol.txt");
  EXPECT_EQ(cells(prog, 1, 41, 41), "│");
  EXPECT_EQ(cells(prog, 1, 54, 54), "│");
  EXPECT_EQ(cells(prog, 3, 42, 54), " Hot stuffs! ");
  EXPECT_EQ(cells(prog, 2, 3, 10), "news 000");
}

}  // namespace
}  // namespace reader_test

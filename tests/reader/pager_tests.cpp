// SPDX-License-Identifier: MIT
// The pager: scrolling by line and page, the ends with their beeps, the scroll bar's thumb, and
// the keys that leave it.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/reader/reader_run.h"

namespace reader_test {
namespace {

// A test name from a key sequence: "End PgUp" becomes "End_PgUp".
std::string name_of_keys(const std::string& keys) {
  std::string name;
  for (char c : keys) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name.empty() ? "no_key" : name;
}

struct ScrollCase {
  const char* keys;  // after the article is open at line 0
  int first_line;    // the line shown on row 2
  int beeps;
  int thumb_row;
};

class Scrolling : public ::testing::TestWithParam<ScrollCase> {};

// A 100-line article ("line 000" to "line 099").
TEST_P(Scrolling, MovesTheFirstLineAndBeepsOnlyAtTheEnds) {
  const ScrollCase c = GetParam();
  ScratchDir dir("reader-scroll");
  write_article(dir, "sgz00", numbered_lines("line", 100));
  const ReaderRun run =
      run_reader(dir, std::string("n Enter ") + c.keys + " idle text:page.txt attr:page.attr quit\n");
  const std::string page = dir.read("page.txt");
  char first[24], last[24];
  std::snprintf(first, sizeof first, "line %03d", c.first_line);
  std::snprintf(last, sizeof last, "line %03d", c.first_line + 21);
  EXPECT_EQ(cells(page, 2, 3, 10), first);
  EXPECT_EQ(cells(page, 23, 3, 10), last);
  EXPECT_EQ(count_events(run.events, "beep"), c.beeps);
  for (int r = 3; r <= 22; ++r) {
    EXPECT_EQ(cells(page, r, 80, 80), r == c.thumb_row ? "█" : "▒") << "row " << r;
    EXPECT_EQ(attr_at(dir.read("page.attr"), r, 80), r == c.thumb_row ? "14" : "17") << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Scrolling,
    ::testing::Values(ScrollCase{"", 0, 0, 3}, ScrollCase{"Down", 1, 0, 3},
                      ScrollCase{"Down Down Up", 1, 0, 3}, ScrollCase{"Up", 0, 0, 3},
                      ScrollCase{"PgDn", 22, 0, 8}, ScrollCase{"PgDn PgDn PgDn PgDn", 78, 0, 22},
                      ScrollCase{"PgDn PgDn PgDn Up Up Up Up PgDn", 78, 0, 22}, ScrollCase{"End", 78, 0, 22},
                      ScrollCase{"End End", 78, 1, 22}, ScrollCase{"End Down", 78, 0, 22},
                      ScrollCase{"End PgUp", 54, 0, 16}, ScrollCase{"PgDn PgUp", 0, 0, 3},
                      ScrollCase{"PgDn PgDn Down Down Down Down Down Down PgUp", 26, 0, 9},
                      ScrollCase{"Home", 0, 1, 3}, ScrollCase{"Down Home", 0, 0, 3},
                      ScrollCase{"End Home Home", 0, 1, 3},
                      // The letters that share the codes of the scrolling keys.
                      ScrollCase{"P", 1, 0, 3}, ScrollCase{"Q", 22, 0, 8}, ScrollCase{"Q H", 21, 0, 8},
                      ScrollCase{"O", 78, 0, 22}, ScrollCase{"O I", 54, 0, 16}, ScrollCase{"G", 0, 1, 3}),
    [](const auto& info) { return std::to_string(info.index) + "_" + name_of_keys(info.param.keys); });

TEST(Pager, ThumbOfA43LineArticle) {
  ScratchDir dir("reader-thumb");
  write_article(dir, "sgz00", numbered_lines("line", 43));
  std::string ten_downs;
  for (int i = 0; i < 10; ++i) ten_downs += "Down ";
  run_reader(dir, "n Enter idle text:f0.txt " + ten_downs + "idle text:f10.txt End idle text:f21.txt quit\n");
  const std::pair<const char*, int> cases[] = {{"f0.txt", 3}, {"f10.txt", 12}, {"f21.txt", 22}};
  for (const auto& [file, thumb] : cases) {
    const std::string page = dir.read(file);
    for (int r = 3; r <= 22; ++r)
      EXPECT_EQ(cells(page, r, 80, 80), r == thumb ? "█" : "▒") << file << " row " << r;
  }
  EXPECT_EQ(cells(dir.read("f21.txt"), 2, 3, 10), "line 021");
}

// The page: text in yellow on black in columns 3 to 78, the bar's ends, and columns 1, 2 and 79
// left as they were (the title screen's black).
TEST(Pager, PageLayoutAndColours) {
  ScratchDir dir("reader-layout");
  write_article(dir, "sgz00", numbered_lines("line", 30));
  run_reader(dir, "n Enter idle text:page.txt attr:page.attr quit\n");
  const std::string page = dir.read("page.txt"), attr = dir.read("page.attr");
  EXPECT_EQ(row(page, 1), row(expected("title.txt"), 1));
  for (int r = 2; r <= 23; ++r) {
    EXPECT_EQ(attr_at(attr, r, 3), "0E") << r;
    EXPECT_EQ(attr_at(attr, r, 78), "0E") << r;
    EXPECT_EQ(cells(page, r, 79, 79), " ") << r;
  }
  EXPECT_EQ(cells(page, 2, 80, 80), "∞");
  EXPECT_EQ(cells(page, 23, 80, 80), "∞");
  EXPECT_EQ(attr_at(attr, 2, 80), "04");
  EXPECT_EQ(attr_at(attr, 23, 80), "04");
  EXPECT_EQ(row(page, 24), std::string(80, ' '));
  // The credits box is still there on the columns the pager never writes.
  EXPECT_EQ(attr_at(attr, 9, 79), "00");
}

TEST(Pager, EscAndSpaceReopenTheOriginWithItsFirstTitle) {
  ScratchDir dir("reader-origin");
  write_all_articles(dir);
  run_reader(
      dir,
      "t Down Down Enter Esc idle text:esc.txt attr:esc.attr Down Down Enter Space idle text:space.txt "
      "attr:space.attr quit\n");
  for (const char* name : {"esc", "space"}) {
    SCOPED_TRACE(name);
    const std::string text = dir.read(std::string(name) + ".txt"),
                      attr = dir.read(std::string(name) + ".attr");
    EXPECT_EQ(cells(text, 1, 19, 19), "│");
    EXPECT_EQ(cells(text, 1, 29, 29), "│");
    EXPECT_EQ(attr_at(attr, 3, 20), "4F");
    EXPECT_EQ(attr_at(attr, 7, 20), "3F");
    // Drawn over the page of "Havi összesítés".
    EXPECT_EQ(cells(text, 2, 3, 13), "file sgz10 ");
  }
}

struct HotLetterCase {
  const char* key;
  int mark_column;  // a mark of the drop-down it opens, or 0 when the key scrolls or does nothing
  int first_line;
};

class PagerKeys : public ::testing::TestWithParam<HotLetterCase> {};

TEST_P(PagerKeys, HotLettersOpenDropdownsAndCapitalPScrolls) {
  const HotLetterCase c = GetParam();
  ScratchDir dir("reader-pager-keys");
  write_article(dir, "sgz00", numbered_lines("line", 60));
  run_reader(dir, std::string("n Enter ") + c.key + " idle text:after.txt quit\n");
  const std::string after = dir.read("after.txt");
  if (c.mark_column != 0) {
    EXPECT_EQ(cells(after, 1, c.mark_column, c.mark_column), "│");
  } else {
    EXPECT_EQ(row(after, 1).find("│"), std::string::npos);
  }
  char first[24];
  std::snprintf(first, sizeof first, "line %03d", c.first_line);
  EXPECT_EQ(cells(after, 2, 3, 10), first);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PagerKeys,
    ::testing::Values(HotLetterCase{"n", 18, 0}, HotLetterCase{"N", 18, 0}, HotLetterCase{"t", 29, 0},
                      HotLetterCase{"T", 29, 0}, HotLetterCase{"f", 40, 0}, HotLetterCase{"F", 40, 0},
                      HotLetterCase{"u", 62, 0}, HotLetterCase{"U", 62, 0}, HotLetterCase{"k", 65, 0},
                      HotLetterCase{"K", 65, 0}, HotLetterCase{"Left", 65, 0}, HotLetterCase{"p", 41, 0},
                      HotLetterCase{"P", 0, 1}, HotLetterCase{"Q", 0, 22}, HotLetterCase{"q", 0, 0},
                      HotLetterCase{"Right", 0, 0}, HotLetterCase{"x", 0, 0}, HotLetterCase{"Enter", 0, 0}),
    [](const auto& info) { return std::to_string(info.index) + "_" + name_of_keys(info.param.key); });

}  // namespace
}  // namespace reader_test

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "programs/reader/print_layout.h"

namespace reader {
namespace {

const std::string kRule(78, '\xCD');

void fill_table(LineTable& table, int lines) {
  for (int i = 0; i < lines; ++i) {
    int next = i;
    ASSERT_TRUE(store_source_line(table, "line " + std::to_string(i), next));
  }
}

TEST(PrintLayout, PageCountRoundsUpAndAnEmptyArticleHasNone) {
  const std::pair<int, int> cases[] = {{0, 0},  {1, 1},   {59, 1},  {60, 1},
                                       {61, 2}, {120, 2}, {121, 3}, {689, 12}};
  for (const auto& [lines, pages] : cases) EXPECT_EQ(page_count(lines), pages) << lines << " lines";
}

TEST(PrintLayout, HeaderPutsTitleAtColumn7AndPageNumberAtColumn60) {
  EXPECT_EQ(header_line(1), std::string(6, ' ') + " Byte Herald 03 " + std::string(37, ' ') + " 1 .oldal");
  EXPECT_EQ(header_line(12).substr(59), " 12 .oldal");
}

TEST(PrintLayout, FullPageHasSixtyTextLinesBetweenHeaderAndFooter) {
  static LineTable table;
  fill_table(table, 60);
  const auto page = printed_page(table, 60, 1);
  ASSERT_EQ(page.size(), 72u);
  EXPECT_EQ(page[0], "");
  EXPECT_EQ(page[1], header_line(1));
  EXPECT_EQ(page[2], "");
  EXPECT_EQ(page[3], kRule);
  EXPECT_EQ(page[4], "");
  EXPECT_EQ(page[5], "");
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(page[6 + i], std::string(entry(table, i)));
    EXPECT_EQ(page[6 + i].size(), 76u);  // trailing spaces kept
  }
  EXPECT_EQ(page[66], "");
  EXPECT_EQ(page[67], kRule);
  for (int i = 68; i < 72; ++i) EXPECT_EQ(page[i], "");
}

TEST(PrintLayout, LastPageIsFilledWithEmptyLinesNotWithOldEntries) {
  static LineTable table;
  fill_table(table, 120);  // entries above the article's end hold an earlier article
  const auto page = printed_page(table, 61, 2);
  ASSERT_EQ(page.size(), 72u);
  EXPECT_EQ(page[1], header_line(2));
  EXPECT_EQ(page[6], std::string(entry(table, 60)));
  for (int i = 7; i < 66; ++i) EXPECT_EQ(page[i], "") << "line " << i;
  EXPECT_EQ(page[67], kRule);
}

}  // namespace
}  // namespace reader

// SPDX-License-Identifier: MIT
// The pager's arithmetic, the key codes and the drop-down table's geometry.
#include <gtest/gtest.h>

#include "programs/reader/article_table.h"
#include "programs/reader/key_codes.h"
#include "programs/reader/pager.h"

namespace reader {
namespace {

TEST(Pager, ThumbRow) {
  struct Case {
    int lines, f, row;
  };
  const Case cases[] = {
      {43, 0, 3},    {43, 10, 12},  {43, 21, 22},
      {100, 0, 3},   {100, 78, 22}, {23, 1, 13} /* the thumb never reaches the bottom of a 23-line article */,
      {22, 0, 22},   {5, 0, 22},    {0, 0, 22},
      {689, 667, 22}};
  for (const Case& c : cases) EXPECT_EQ(thumb_row(c.lines, c.f), c.row) << c.lines << " lines, f " << c.f;
}

TEST(Pager, LastFirstLineAndTheEndOfTheArticle) {
  EXPECT_EQ(last_first_line(100), 78);
  EXPECT_EQ(last_first_line(22), 0);
  EXPECT_EQ(last_first_line(0), 0);
  EXPECT_TRUE(last_line_shown_at_bottom(100, 78));
  EXPECT_FALSE(last_line_shown_at_bottom(100, 77));
  EXPECT_TRUE(last_line_shown_at_bottom(22, 0));
  EXPECT_FALSE(last_line_shown_at_bottom(10, 0));  // the last line of a short article sits higher
}

TEST(Keys, HotLettersAndTheArrowsThatShareTheirCodes) {
  EXPECT_EQ(dropdown_of_hot_letter('n'), kNews);
  EXPECT_EQ(dropdown_of_hot_letter('T'), kTop);
  EXPECT_EQ(dropdown_of_hot_letter('f'), kFarasztas);
  EXPECT_EQ(dropdown_of_hot_letter('U'), kUserek);
  EXPECT_EQ(dropdown_of_hot_letter(kLeft), kKep);
  EXPECT_EQ(dropdown_of_hot_letter(kDown), kProgramokrol);
  EXPECT_EQ(dropdown_of_hot_letter(kUp), std::nullopt);
  EXPECT_EQ(dropdown_of_hot_letter(kRight), std::nullopt);
}

TEST(Dropdowns, RingWrapsBothWays) {
  EXPECT_EQ(next_in_ring(kKep), kNews);
  EXPECT_EQ(previous_in_ring(kNews), kKep);
  EXPECT_EQ(next_in_ring(kFarasztas), kProgramokrol);
}

// The frames and titles as the drop-down table gives them: every frame piece as wide as the top,
// every title inside its item row, and the bottom on the row the geometry names.
TEST(Dropdowns, GeometryHolds) {
  const int bottoms[kDropdownCount] = {22, 12, 16, 12, 12, 4};
  const int widths[kDropdownCount] = {17, 22, 19, 15, 20, 19};
  for (int n = 0; n < kDropdownCount; ++n) {
    const Dropdown& d = kDropdowns[n];
    SCOPED_TRACE(n);
    EXPECT_EQ(bottom_row(d), bottoms[n]);
    // Box-drawing characters are one byte each in code page 437.
    EXPECT_EQ(int(d.top.size()), widths[n]);
    EXPECT_EQ(int(d.item_row.size()), widths[n]);
    EXPECT_EQ(int(d.bottom.size()), widths[n]);
    if (d.title_count > 1) {
      EXPECT_EQ(int(d.separator.size()), widths[n]);
    }
    EXPECT_EQ(d.title_column, d.frame_column + 1);
    for (int i = 0; i < d.title_count; ++i) {
      EXPECT_LE(int(d.titles[i].size()), widths[n] - 2) << i;
      EXPECT_GE(int(d.titles[i].size()), widths[n] - 3) << i;
      EXPECT_FALSE(d.files[i].empty());
    }
    // The top's junction stands under the last mark.
    EXPECT_EQ(d.top[d.mark_columns[d.mark_count - 1] - d.frame_column], '\xC1') << "junction";
  }
}

}  // namespace
}  // namespace reader

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "programs/reader/line_table.h"

namespace reader {
namespace {

// A source line of n characters that tells its positions apart: 'a' to 'z' over and over.
std::string source_line(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

struct CutCase {
  std::size_t length;
  int entries;
  std::size_t last_piece_characters;  // before the padding spaces
};

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, CutsIntoPiecesOf76WithoutWrapping) {
  static LineTable table;
  const CutCase c = GetParam();
  const std::string s = source_line(c.length);
  int next = 5;
  ASSERT_TRUE(store_source_line(table, s, next));
  EXPECT_EQ(next, 5 + c.entries);
  std::string stored;
  for (int i = 5; i < next; ++i) stored += entry(table, i);
  EXPECT_EQ(stored.size(), std::size_t(c.entries) * kLineWidth);
  const std::size_t text = std::size_t(c.entries - 1) * kLineWidth + c.last_piece_characters;
  EXPECT_EQ(stored.substr(0, text), s);
  EXPECT_EQ(stored.substr(text), std::string(stored.size() - text, ' '));
}

INSTANTIATE_TEST_SUITE_P(Lengths, CutTest,
                         ::testing::Values(CutCase{0, 1, 0}, CutCase{1, 1, 1}, CutCase{75, 1, 75},
                                           CutCase{76, 1, 76}, CutCase{77, 2, 1}, CutCase{152, 2, 76},
                                           CutCase{153, 3, 1}, CutCase{160, 3, 8}),
                         [](const auto& info) { return "length_" + std::to_string(info.param.length); });

TEST(LineTable, KeepsEveryCharacterAsItComes) {
  static LineTable table;
  const std::string s = "\ttab\x1a\xCD\n\r end";
  int next = 0;
  ASSERT_TRUE(store_source_line(table, s, next));
  EXPECT_EQ(entry(table, 0).substr(0, s.size()), s);
}

TEST(LineTable, RefusesALineThatWouldPassEntry688) {
  static LineTable table;
  int next = 688;
  EXPECT_TRUE(store_source_line(table, source_line(76), next));
  EXPECT_EQ(next, 689);
  next = 688;
  EXPECT_FALSE(store_source_line(table, source_line(77), next));
  EXPECT_EQ(next, 688);
  next = 689;
  EXPECT_FALSE(store_source_line(table, "", next));
}

}  // namespace
}  // namespace reader

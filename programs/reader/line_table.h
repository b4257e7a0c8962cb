// SPDX-License-Identifier: MIT
// The line table: the loaded article as display lines of exactly 76 characters. Long source lines
// are cut into 76-character pieces; there is no word wrap.
#pragma once

#include <cstddef>
#include <string_view>

namespace reader {

inline constexpr int kLineTableEntries = 689;
inline constexpr int kLineWidth = 76;

struct LineTable {
  char entries[kLineTableEntries][kLineWidth];
};

// The reader has one table a run (ReaderRun); a new article overwrites it from entry 0 and leaves
// the entries above its last line as they were.

constexpr std::string_view entry(const LineTable& table, int i) {
  return {table.entries[i], kLineWidth};
}

// How many entries a source line of n characters takes: 1 for an empty line, else n / 76 rounded up.
constexpr int pieces_of(std::size_t n) {
  return n == 0 ? 1 : static_cast<int>((n + kLineWidth - 1) / kLineWidth);
}

// Stores the source line at entry `next` onwards, padding its last piece with spaces, and advances
// `next` past it. False (nothing stored) when the line would need an entry beyond the table.
bool store_source_line(LineTable& table, std::string_view line, int& next);

}  // namespace reader

// SPDX-License-Identifier: MIT
// The printed article: pages of 72 lines (6 header lines, 60 text lines, 6 footer lines), 78
// columns, code page 437.
#pragma once

#include <string>
#include <vector>

#include "programs/reader/line_table.h"

namespace reader {

inline constexpr int kTextLinesPerPage = 60;
inline constexpr int kPrintedPageLines = 72;

// n / 60 rounded up; an empty article has no pages.
constexpr int page_count(int line_count) {
  return (line_count + kTextLinesPerPage - 1) / kTextLinesPerPage;
}

// "      " " Byte Herald 03 " spaces up to column 60, " p " ".oldal".
std::string header_line(int page);

// The 72 lines of page p (1-based), each without its CR LF.
std::vector<std::string> printed_page(const LineTable& table, int line_count, int page);

}  // namespace reader

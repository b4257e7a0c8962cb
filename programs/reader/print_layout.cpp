// SPDX-License-Identifier: MIT
#include "programs/reader/print_layout.h"

namespace reader {
namespace {

// A tab of the printer output: spaces up to the 1-based column (nothing when already past it).
void tab_to(std::string& line, std::size_t column) {
  if (line.size() < column - 1) line.append(column - 1 - line.size(), ' ');
}

const std::string kRule(78, '\xCD');  // "═"

}  // namespace

std::string header_line(int page) {
  std::string line;
  tab_to(line, 7);
  line += " Byte Herald 03 ";
  tab_to(line, 60);
  line += " " + std::to_string(page) + " ";  // a number as the printer writes it: sign place, digits, space
  line += ".oldal";
  return line;
}

std::vector<std::string> printed_page(const LineTable& table, int line_count, int page) {
  std::vector<std::string> lines;
  lines.reserve(kPrintedPageLines);
  lines.emplace_back();
  lines.push_back(header_line(page));
  lines.emplace_back();
  lines.push_back(kRule);
  lines.emplace_back();
  lines.emplace_back();
  const int first = (page - 1) * kTextLinesPerPage;
  for (int i = 0; i < kTextLinesPerPage; ++i) {
    if (first + i < line_count) {
      lines.emplace_back(entry(table, first + i));
    } else {
      lines.emplace_back();
    }
  }
  lines.emplace_back();
  lines.push_back(kRule);
  for (int i = 0; i < 4; ++i) lines.emplace_back();
  return lines;
}

}  // namespace reader

// SPDX-License-Identifier: MIT
// The menu bar, its six drop-downs and the article file behind every title.
#pragma once

#include <string_view>

namespace reader {

// The drop-downs in bar order, which is also the ring order of Left and Right.
enum DropdownName : int { kNews, kTop, kFarasztas, kProgramokrol, kUserek, kKep, kDropdownCount };

struct MenuBarEntry {
  std::string_view hot_piece;  // red on cyan, ends with the hot letter
  std::string_view rest;       // black on cyan
};

inline constexpr int kMaxTitles = 10;

struct Dropdown {
  std::string_view name;
  int mark_columns[2];
  int mark_count;
  int frame_column;
  std::string_view top, item_row, separator, bottom;  // separator is empty for a single title
  int title_column;
  int title_count;
  std::string_view titles[kMaxTitles];
  std::string_view files[kMaxTitles];
};

extern const MenuBarEntry kMenuBar[kDropdownCount];
extern const Dropdown kDropdowns[kDropdownCount];

constexpr DropdownName next_in_ring(DropdownName d) {
  return static_cast<DropdownName>((d + 1) % kDropdownCount);
}
constexpr DropdownName previous_in_ring(DropdownName d) {
  return static_cast<DropdownName>((d + kDropdownCount - 1) % kDropdownCount);
}

// The row of title i (1-based) and the rows of the frame.
constexpr int title_row(int i) {
  return 2 * i + 1;
}
constexpr int bottom_row(const Dropdown& d) {
  return 2 * d.title_count + 2;
}

}  // namespace reader

// SPDX-License-Identifier: MIT
// The pager: 22 lines of the article on rows 2 to 23, columns 3 to 78, a scroll bar in column 80.
#pragma once

#include <algorithm>

#include "programs/reader/article_table.h"
#include "programs/reader/reader_states.h"

namespace reader {

inline constexpr int kPageRows = 22;
// PgUp goes back two lines further than PgDn goes forward: PgDn then PgUp lands two lines above
// the page it started from.
inline constexpr int kPageUpLines = 24;

// The highest first line: the last page ends with the article's last line.
constexpr int last_first_line(int line_count) {
  return std::max(0, line_count - kPageRows);
}

// The scroll bar row of the thumb for first line f: the bottom for an article of one page, else
// from row 3 (f = 0) to row 22 (f at its highest).
constexpr int thumb_row(int line_count, int f) {
  return line_count <= kPageRows ? 22 : 3 + 20 * f / (line_count - 21);
}

// True when the article's last line is on the bottom row of the page, so End has nowhere to go.
constexpr bool last_line_shown_at_bottom(int line_count, int f) {
  return line_count - 1 - f == kPageRows - 1;
}

// Shows the article from line 0 and reads keys until one opens a drop-down.
ReaderState enter_pager(int line_count, DropdownName origin);

}  // namespace reader

// SPDX-License-Identifier: MIT
#include "host/frontend/tty_screen.h"

#include <charconv>

#include "platform/cp437.h"

namespace pc {
namespace {

void append_number(std::string& out, int value) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

// DECSCUSR: a blinking underline or block, as the PC's cursor blinks.
const char* cursor_shape_sequence(TtyCursorShape shape) {
  return shape == TtyCursorShape::block ? "\x1b[1 q" : "\x1b[3 q";
}

}  // namespace

void TtyFrame::reset(int columns, int rows) {
  width = columns;
  height = rows;
  cells.assign(static_cast<size_t>(columns) * rows, TtyCell{});
  cursor_visible = false;
}

void TtyPainter::move_to(std::string& out, int col, int row) {
  if (col == at_col_ && row == at_row_) return;
  out += "\x1b[";
  append_number(out, row + 1);
  out += ';';
  append_number(out, col + 1);
  out += 'H';
  at_col_ = col;
  at_row_ = row;
}

void TtyPainter::set_pen(std::string& out, const TtyCell& cell) {
  if (pen_valid_ && cell.fg == pen_fg_ && cell.bg == pen_bg_) return;
  if (cell.fg == kTtyDefaultColour || cell.bg == kTtyDefaultColour) {
    // The margins: plain blanks in the terminal's own colours.
    out += "\x1b[0m";
    if (cell.fg != kTtyDefaultColour || cell.bg != kTtyDefaultColour) {
      const uint32_t fg = cell.fg == kTtyDefaultColour ? 0xAAAAAA : cell.fg;
      const uint32_t bg = cell.bg == kTtyDefaultColour ? 0 : cell.bg;
      append_colour_sgr(out, depth_, fg, bg);
    }
  } else {
    append_colour_sgr(out, depth_, cell.fg, cell.bg);
  }
  pen_valid_ = true;
  pen_fg_ = cell.fg;
  pen_bg_ = cell.bg;
}

void TtyPainter::paint(const TtyFrame& next, std::string& out) {
  const bool full = !valid_ || shown_.width != next.width || shown_.height != next.height;
  if (full) {
    out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    at_col_ = at_row_ = 0;
    pen_valid_ = false;
  }
  bool cursor_hidden = full;
  for (int row = 0; row < next.height; ++row) {
    for (int col = 0; col < next.width; ++col) {
      const TtyCell& cell = next.at(col, row);
      if (!full && cell == shown_.at(col, row)) continue;
      if (!cursor_hidden) {
        out += "\x1b[?25l";
        cursor_hidden = true;
      }
      move_to(out, col, row);
      set_pen(out, cell);
      append_utf8(out, cell.ch);
      // The terminal holds the cursor at the last column instead of moving it past the edge.
      at_col_ = col + 1 < next.width ? col + 1 : -1;
    }
  }
  if (next.cursor_visible) {
    const bool shape_changed = sent_shape_ != static_cast<int>(next.cursor_shape);
    const bool moved = next.cursor_col != shown_.cursor_col || next.cursor_row != shown_.cursor_row;
    if (cursor_hidden || !shown_.cursor_visible || moved || shape_changed) {
      if (shape_changed) {
        out += cursor_shape_sequence(next.cursor_shape);
        sent_shape_ = static_cast<int>(next.cursor_shape);
      }
      move_to(out, next.cursor_col, next.cursor_row);
      out += "\x1b[?25h";
    }
  } else if (shown_.cursor_visible && !cursor_hidden) {
    out += "\x1b[?25l";
  }
  shown_ = next;
  valid_ = true;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// The 80x25 text screen, written straight into the text memory of the current mode (B800h, or
// B000h on a monochrome card); the BIOS keeps the mode, the border and the visible cursor.
#include <algorithm>

#include "platform/pc.h"
#include "programs/console/console.h"
#include "programs/console/console_internal.h"

namespace console {
namespace {

constexpr uint16_t kScreenBytes = kScreenRows * kScreenColumns * 2;

// A monochrome card shows mode 7 from B000h; the colour text modes show B800h. The BIOS keeps the
// current mode at 0040:0049.
uint16_t text_segment() {
  return pc::peekb(0x40, 0x49) == 7 ? 0xB000 : 0xB800;
}

// The save area is the 4 KiB after the visible page (text page 1; the Hercules card has the
// memory there too).
uint16_t save_segment() {
  return static_cast<uint16_t>(text_segment() + 0x100);
}

uint8_t current_attribute() {
  const ConsoleState& s = console_state();
  return text_attribute(s.foreground, s.background);
}

uint16_t cell_offset(int row, int column) {
  return static_cast<uint16_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
}

void write_cell(int row, int column, uint8_t character, uint8_t attribute) {
  const uint16_t offset = cell_offset(row, column);
  const uint16_t segment = text_segment();
  pc::pokeb(segment, offset, character);
  pc::pokeb(segment, static_cast<uint16_t>(offset + 1), attribute);
}

// The overscan register takes a colour value, not a text colour number: the value the standard
// text palette gives that number, so the border shows the same colour as the text does.
void apply_border(int colour) {
  static constexpr uint8_t kTextPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  pc::Registers r;
  r.ax = 0x1001;  // set overscan register
  r.set_bh(kTextPalette[colour & 15]);
  pc::int86(0x10, r);
}

// The visible cursor follows the console's; just past column 80 it stays on column 80.
void show_cursor() {
  const ConsoleState& s = console_state();
  pc::Registers r;
  r.set_ah(0x02);
  r.set_bh(0);
  r.set_dh(static_cast<uint8_t>(s.row - 1));
  r.set_dl(static_cast<uint8_t>(std::min(s.column, kScreenColumns) - 1));
  pc::int86(0x10, r);
}

void scroll_up_one_row() {
  pc::movedata(text_segment(), cell_offset(2, 1), text_segment(), 0, (kScreenRows - 1) * kScreenColumns * 2);
  const uint8_t attribute = current_attribute();
  for (int column = 1; column <= kScreenColumns; ++column) write_cell(kScreenRows, column, ' ', attribute);
}

// Column 1 of the next row; below row 25 the screen scrolls.
void next_row() {
  ConsoleState& s = console_state();
  s.column = 1;
  if (s.row < kScreenRows) {
    ++s.row;
  } else {
    scroll_up_one_row();
  }
}

}  // namespace

std::pair<int, int> bios_cursor() {
  pc::Registers r;
  r.set_ah(0x03);
  r.set_bh(0);
  pc::int86(0x10, r);
  return {std::clamp(r.dh() + 1, 1, kScreenRows), std::clamp(r.dl() + 1, 1, kScreenColumns)};
}

void set_text_mode() {
  pc::Registers r;
  r.ax = 0x0003;
  pc::int86(0x10, r);
  ConsoleState& s = console_state();
  s.row = 1;
  s.column = 1;
  // A mode set loads the default overscan; the border is part of the current colours.
  apply_border(s.border);
}

void set_colour(int foreground, int background, int border) {
  const auto bad = [](int value, int highest) { return value != kKeep && (value < 0 || value > highest); };
  while (bad(foreground, 31) || bad(background, 15) || bad(border, 15)) raise_failure(5);
  ConsoleState& s = console_state();
  if (foreground != kKeep) s.foreground = foreground;
  if (background != kKeep) s.background = background;
  if (border != kKeep) {
    s.border = border;
    apply_border(border);
  }
}

void clear_screen() {
  const uint8_t attribute = current_attribute();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) write_cell(row, column, ' ', attribute);
  }
  ConsoleState& s = console_state();
  s.row = 1;
  s.column = 1;
  show_cursor();
}

void locate(int row, int column) {
  while (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) raise_failure(5);
  ConsoleState& s = console_state();
  s.row = row;
  s.column = column;
  show_cursor();
}

void put_text(std::string_view text) {
  ConsoleState& s = console_state();
  const uint8_t attribute = current_attribute();
  for (char c : text) {
    // The wrap waits for the next character, so a line that fills column 80 and then breaks moves
    // down one row, not two.
    if (s.column > kScreenColumns) next_row();
    write_cell(s.row, s.column, static_cast<uint8_t>(c), attribute);
    ++s.column;
  }
  show_cursor();
}

void put_line(std::string_view text) {
  put_text(text);
  next_row();
  show_cursor();
}

void put_spaces(int count) {
  put_text(std::string(static_cast<std::size_t>(std::max(count, 0)), ' '));
}

void save_screen() {
  pc::movedata(text_segment(), 0, save_segment(), 0, kScreenBytes);
}

void restore_screen() {
  pc::movedata(save_segment(), 0, text_segment(), 0, kScreenBytes);
}

}  // namespace console

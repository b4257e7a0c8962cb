// SPDX-License-Identifier: MIT
// The terminal as a grid of cells, and the escape sequences that bring the terminal from the frame
// it shows to the next one, touching only the cells that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/frontend/tty_colour.h"

namespace pc {

// A colour that is not the PC's: the terminal's own default (around a centred screen).
inline constexpr uint32_t kTtyDefaultColour = 0x01000000;

struct TtyCell {
  char32_t ch = U' ';
  uint32_t fg = kTtyDefaultColour, bg = kTtyDefaultColour;  // 0xRRGGBB or kTtyDefaultColour
  friend bool operator==(const TtyCell&, const TtyCell&) = default;
};

enum class TtyCursorShape : uint8_t { underline, block };

struct TtyFrame {
  int width = 0, height = 0;   // terminal columns and rows
  std::vector<TtyCell> cells;  // row by row
  bool cursor_visible = false;
  int cursor_col = 0, cursor_row = 0;
  TtyCursorShape cursor_shape = TtyCursorShape::underline;

  // Sets the size and fills every cell with the terminal's default blank.
  void reset(int columns, int rows);
  TtyCell& at(int col, int row) { return cells[static_cast<size_t>(row) * width + col]; }
  const TtyCell& at(int col, int row) const { return cells[static_cast<size_t>(row) * width + col]; }
};

class TtyPainter {
 public:
  explicit TtyPainter(TtyColourDepth depth) : depth_(depth) {}

  // Forgets what the terminal shows (resized, resumed): the next paint clears and draws it all.
  void invalidate() {
    valid_ = false;
    sent_shape_ = -1;
  }

  // Appends to `out` what turns the terminal into `next` (nothing when it already shows it).
  void paint(const TtyFrame& next, std::string& out);

 private:
  void move_to(std::string& out, int col, int row);
  void set_pen(std::string& out, const TtyCell& cell);

  TtyColourDepth depth_;
  TtyFrame shown_;
  bool valid_ = false;
  // Where the terminal's cursor is and what colours it writes with while painting.
  int at_col_ = -1, at_row_ = -1;
  bool pen_valid_ = false;
  uint32_t pen_fg_ = 0, pen_bg_ = 0;
  int sent_shape_ = -1;  // the cursor shape last set on the terminal
};

}  // namespace pc

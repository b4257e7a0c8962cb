// SPDX-License-Identifier: MIT
#include "host/frontend/tty_compose.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"

namespace pc {

namespace {

// A terminal smaller than the text screen loses rows or columns: its last row says so, in white
// on red, until a resize makes room; the cursor stays out of the cut picture.
void say_too_small(TtyFrame& frame, int columns, int rows) {
  const std::string text = " The terminal is " + std::to_string(frame.width) + "x" +
                           std::to_string(frame.height) + "; the screen needs " + std::to_string(columns) +
                           "x" + std::to_string(rows) + ": make it larger ";
  const int row = frame.height - 1;
  for (int col = 0; col < frame.width; ++col) {
    TtyCell& cell = frame.at(col, row);
    cell.ch =
        col < static_cast<int>(text.size()) ? static_cast<char32_t>(text[static_cast<size_t>(col)]) : U' ';
    cell.fg = 0xFFFFFF;
    cell.bg = 0xAA0000;
  }
  frame.cursor_visible = false;
}

}  // namespace

void compose_text_screen(const TextScreen& screen, TtyFrame& frame) {
  const int columns = screen.columns, rows = screen.rows;
  const int left = std::max(0, (frame.width - columns) / 2);
  const int top = std::max(0, (frame.height - rows) / 2);
  for (int row = 0; row < rows && top + row < frame.height; ++row) {
    for (int col = 0; col < columns && left + col < frame.width; ++col) {
      const auto i = static_cast<size_t>(row * columns + col);
      if (i >= screen.characters.size()) continue;
      const uint8_t character = screen.characters[i];
      const uint8_t attribute = screen.attributes[i];
      TtyCell& cell = frame.at(left + col, top + row);
      cell.ch = character == 0 ? U' ' : cp437_to_unicode(character);
      cell.fg = screen.colours[attribute & 0x0F];
      if (screen.blink_enabled) {
        cell.bg = screen.colours[(attribute >> 4) & 0x07];
        if ((attribute & 0x80) != 0 && !screen.blink_on) cell.fg = cell.bg;
      } else {
        cell.bg = screen.colours[attribute >> 4];
      }
    }
  }
  frame.cursor_visible = screen.cursor_visible && left + screen.cursor_col < frame.width &&
                         top + screen.cursor_row < frame.height;
  frame.cursor_col = left + screen.cursor_col;
  frame.cursor_row = top + screen.cursor_row;
  frame.cursor_shape = screen.cursor_block ? TtyCursorShape::block : TtyCursorShape::underline;
  if (frame.width < columns || frame.height < rows) say_too_small(frame, columns, rows);
}

void compose_picture(const Picture& picture, TtyFrame& frame) {
  frame.cursor_visible = false;
  if (picture.width <= 0 || picture.height <= 0 || frame.width <= 0 || frame.height <= 0) return;
  // A half-block pixel is about square, so the monitor's 4:3 is 4:3 in pixels here too.
  const int most_wide = frame.width, most_high = frame.height * 2;
  int width = std::min(most_wide, most_high * 4 / 3);
  int height = width * 3 / 4;
  width = std::min(width, picture.width);
  height = std::min(height, picture.height);
  height &= ~1;
  if (width <= 0 || height <= 0) return;
  const int left = (frame.width - width) / 2;
  const int top = (frame.height - height / 2) / 2;

  // Each pixel here averages the box of picture pixels it covers.
  std::vector<uint32_t> scaled(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int y0 = y * picture.height / height;
    const int y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * picture.width / width;
      const int x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
      uint32_t r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint32_t* line = &picture.pixels[static_cast<size_t>(sy) * picture.width];
        for (int sx = x0; sx < x1; ++sx) {
          r += (line[sx] >> 16) & 0xFF;
          g += (line[sx] >> 8) & 0xFF;
          b += line[sx] & 0xFF;
        }
      }
      const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      scaled[static_cast<size_t>(y) * width + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
    }
  }
  for (int row = 0; row < height / 2; ++row) {
    for (int col = 0; col < width; ++col) {
      TtyCell& cell = frame.at(left + col, top + row);
      cell.ch = U'\u2580';
      cell.fg = scaled[static_cast<size_t>(row * 2) * width + col];
      cell.bg = scaled[static_cast<size_t>(row * 2 + 1) * width + col];
    }
  }
}

}  // namespace pc

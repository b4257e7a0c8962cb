// SPDX-License-Identifier: MIT
#include "platform/frontend/tty_compose.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/devices/bios_data.h"

namespace pc {
namespace {

constexpr uint32_t kRgbMask = 0xFFFFFF;

// Text memory of the displayed page: the CRT controller's start address counts character cells.
uint32_t text_page_address(const MachineState& m) {
  const VideoState& v = m.video;
  const uint32_t start_cells = static_cast<uint32_t>(v.crtc[0x0C] << 8 | v.crtc[0x0D]);
  return v.text_base + (start_cells * 2) % 0x8000;
}

struct TextCursor {
  bool visible = false;
  int col = 0, row = 0;
  TtyCursorShape shape = TtyCursorShape::underline;
};

// The BIOS cursor of the active page. Start line with bit 5 set, or a start below the end, shows
// no cursor on a VGA; a cursor of a few lines is an underline, a taller one a block.
TextCursor bios_cursor(const MachineState& m, int columns, int rows) {
  TextCursor c;
  const uint8_t page = bios_data::byte(m, 0x62) & 7;
  const uint16_t position = bios_data::word(m, static_cast<uint16_t>(0x50 + page * 2));
  const uint16_t shape = bios_data::word(m, 0x60);
  const int start = (shape >> 8) & 0x3F, end = shape & 0x1F;
  c.col = position & 0xFF;
  c.row = position >> 8;
  c.visible = (start & 0x20) == 0 && start <= end && c.col < columns && c.row < rows;
  c.shape = end - start >= 3 ? TtyCursorShape::block : TtyCursorShape::underline;
  return c;
}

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

bool showing_text_mode(const MachineState& m) {
  return m.video.kind == VideoKind::text;
}

void compose_text_screen(const MachineState& m, bool blink_on, TtyFrame& frame) {
  const int columns = std::clamp<int>(m.video.columns, 1, 132);
  const int rows = std::clamp<int>(m.video.rows, 1, 60);
  const int left = std::max(0, (frame.width - columns) / 2);
  const int top = std::max(0, (frame.height - rows) / 2);
  const bool blink_enabled = (m.video.attr[0x10] & 0x08) != 0;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = text_colour_rgb(m, static_cast<uint8_t>(i)) & kRgbMask;

  const uint32_t page = text_page_address(m);
  for (int row = 0; row < rows && top + row < frame.height; ++row) {
    for (int col = 0; col < columns && left + col < frame.width; ++col) {
      const uint32_t address = page + static_cast<uint32_t>((row * columns + col) * 2);
      if (address + 1 >= kMemorySize) continue;
      const uint8_t character = m.memory[address];
      const uint8_t attribute = m.memory[address + 1];
      TtyCell& cell = frame.at(left + col, top + row);
      cell.ch = character == 0 ? U' ' : cp437_to_unicode(character);
      cell.fg = colours[attribute & 0x0F];
      if (blink_enabled) {
        cell.bg = colours[(attribute >> 4) & 0x07];
        if ((attribute & 0x80) != 0 && !blink_on) cell.fg = cell.bg;
      } else {
        cell.bg = colours[attribute >> 4];
      }
    }
  }
  const TextCursor cursor = bios_cursor(m, columns, rows);
  frame.cursor_visible = cursor.visible && left + cursor.col < frame.width && top + cursor.row < frame.height;
  frame.cursor_col = left + cursor.col;
  frame.cursor_row = top + cursor.row;
  frame.cursor_shape = cursor.shape;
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

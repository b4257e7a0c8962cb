// SPDX-License-Identifier: MIT
// The BIOS's character services: cursor, characters with attribute or colour, scrolling and the
// teletype, in text modes (cells in text memory) and graphics modes (glyphs drawn from the ROM font).
#include "platform/video/bios_text.h"

#include "platform/devices/keys.h"
#include "platform/machine/machine.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

namespace bda = video_bda;

bool text_mode(const VideoState& v) {
  return v.kind == VideoKind::text;
}

uint32_t page_base(const MachineState& m, uint8_t page) {
  return video_state(m).text_base + uint32_t{page} * mem16(m, bda::kPageSize);
}

uint32_t cell_address(const MachineState& m, uint8_t page, unsigned row, unsigned column) {
  return page_base(m, page) + (row * video_state(m).columns + column) * 2;
}

// A glyph of the mode's font in a cell of a graphics mode: foreground in the colour, background
// 0, or XORed onto the picture when bit 7 of the colour is set.
void draw_glyph(MachineState& m, unsigned column, unsigned row, uint8_t ch, uint8_t colour) {
  VideoState& v = video_state(m);
  const unsigned height = v.char_height;
  const uint8_t* glyph = rom_font8(m, height) + ch * height;
  const bool xor_mode = (colour & 0x80) && v.kind != VideoKind::packed256;
  for (unsigned r = 0; r < height; ++r) {
    const unsigned y = row * height + r;
    const uint8_t bits = glyph[r];
    if (v.kind == VideoKind::planar16) {
      const uint32_t offset = (y * (v.width / 8u) + column) & v.plane_mask;
      for (unsigned p = 0; p < 4; ++p) {
        uint8_t& plane = v.vram[offset * 4 + p];
        const bool on = (colour >> p) & 1;
        plane =
            xor_mode ? static_cast<uint8_t>(on ? plane ^ bits : plane) : static_cast<uint8_t>(on ? bits : 0);
      }
    } else {
      for (unsigned b = 0; b < 8; ++b) {
        const bool on = bits & (0x80 >> b);
        if (xor_mode) {
          if (on) put_pixel(m, column * 8 + b, y, colour);
        } else {
          put_pixel(m, column * 8 + b, y, on ? colour : 0);
        }
      }
    }
  }
  note_picture_change(machine());
}

// After the BIOS drew in a planar mode the graphics controller is in its default state, as a VGA
// BIOS that draws through the controller leaves it.
void reset_graphics_controller(VideoState& v) {
  if (v.kind != VideoKind::planar16) return;
  v.gc[0] = v.gc[1] = v.gc[3] = v.gc[4] = 0;
  v.gc[5] &= 0x60;
  v.gc[8] = 0xFF;
  v.seq[2] = 0x0F;
}

void fill_cells(MachineState& m, unsigned top, unsigned left, unsigned bottom, unsigned right, uint8_t attr) {
  const uint8_t page = mem8(m, bda::kActivePage);
  VideoState& v = video_state(m);
  if (text_mode(v)) {
    for (unsigned row = top; row <= bottom; ++row)
      for (unsigned col = left; col <= right; ++col)
        set_mem16(m, cell_address(m, page, row, col), static_cast<uint16_t>((attr << 8) | ' '));
  } else {
    for (unsigned y = top * v.char_height; y < (bottom + 1) * v.char_height; ++y)
      for (unsigned x = left * 8; x < (right + 1) * 8; ++x)
        put_pixel(m, x, y, v.kind == VideoKind::packed256 ? attr : attr & 0x7F);
  }
}

void copy_cell_row(MachineState& m, unsigned from_row, unsigned to_row, unsigned left, unsigned right) {
  const uint8_t page = mem8(m, bda::kActivePage);
  VideoState& v = video_state(m);
  if (text_mode(v)) {
    for (unsigned col = left; col <= right; ++col)
      set_mem16(m, cell_address(m, page, to_row, col), mem16(m, cell_address(m, page, from_row, col)));
    return;
  }
  for (unsigned r = 0; r < v.char_height; ++r) {
    const unsigned from_y = from_row * v.char_height + r, to_y = to_row * v.char_height + r;
    if (v.kind == VideoKind::planar16) {
      const unsigned pitch = v.width / 8u;
      for (unsigned col = left; col <= right; ++col) {
        const uint32_t src = ((from_y * pitch + col) & v.plane_mask) * 4,
                       dst = ((to_y * pitch + col) & v.plane_mask) * 4;
        for (unsigned p = 0; p < 4; ++p) v.vram[dst + p] = v.vram[src + p];
      }
    } else {
      for (unsigned x = left * 8; x < (right + 1) * 8; ++x) put_pixel(m, x, to_y, get_pixel(m, x, from_y));
    }
  }
}

struct Cursor {
  unsigned row, column;
};

Cursor cursor_of(const MachineState& m, uint8_t page) {
  const uint16_t pos = mem16(m, bda::kCursorPos + 2 * (page & 7));
  return {static_cast<unsigned>(pos >> 8), static_cast<unsigned>(pos & 0xFF)};
}

void set_cursor_of(MachineState& m, uint8_t page, Cursor c) {
  set_mem16(m, bda::kCursorPos + 2 * (page & 7), static_cast<uint16_t>((c.row << 8) | c.column));
  if (page == mem8(m, bda::kActivePage)) program_cursor_position(m);
}

}  // namespace

void bios_set_cursor_shape(MachineState& m, uint16_t shape) {
  set_mem16(m, bda::kCursorShape, shape);
  program_cursor_shape(m, shape);
}

void bios_set_cursor(MachineState& m, uint8_t page, uint8_t row, uint8_t column) {
  set_cursor_of(m, page, {row, column});
}

uint16_t bios_cursor_position(const MachineState& m, uint8_t page) {
  return mem16(m, bda::kCursorPos + 2 * (page & 7));
}

void bios_select_page(MachineState& m, uint8_t page) {
  VideoState& v = video_state(m);
  const unsigned pages = v.kind == VideoKind::text ? 8 : 1;
  if (page >= pages) return;
  set_mem8(m, bda::kActivePage, page);
  const uint16_t start = static_cast<uint16_t>(page * mem16(m, bda::kPageSize));
  set_mem16(m, bda::kPageStart, start);
  const uint16_t words = start / 2;
  v.crtc[0x0C] = static_cast<uint8_t>(words >> 8);
  v.crtc[0x0D] = static_cast<uint8_t>(words & 0xFF);
  program_cursor_position(m);
  note_picture_change(machine());
}

void bios_write_char(MachineState& m, uint8_t ch, uint8_t attr, uint8_t page, uint16_t count,
                     bool keep_attr) {
  VideoState& v = video_state(m);
  const bool text = text_mode(v);
  if (!text) page = 0;
  const Cursor c = cursor_of(m, page);
  unsigned row = c.row, col = c.column;
  for (uint16_t i = 0; i < count && row < v.rows; ++i) {
    if (text) {
      const uint32_t a = cell_address(m, page, row, col);
      set_mem8(m, a, ch);
      if (!keep_attr) set_mem8(m, a + 1, attr);
    } else {
      draw_glyph(m, col, row, ch, attr);
    }
    if (++col >= v.columns) {
      col = 0;
      ++row;
    }
  }
  if (!text) reset_graphics_controller(v);
  note_picture_change(machine());
}

void bios_scroll(MachineState& m, bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                 uint8_t bottom, uint8_t right) {
  VideoState& v = video_state(m);
  if (bottom >= v.rows) bottom = static_cast<uint8_t>(v.rows - 1);
  if (right >= v.columns) right = static_cast<uint8_t>(v.columns - 1);
  if (top > bottom || left > right) return;
  const unsigned height = bottom - top + 1u;
  if (lines == 0 || lines >= height) {
    fill_cells(m, top, left, bottom, right, attr);
  } else if (up) {
    for (unsigned row = top; row + lines <= bottom; ++row) copy_cell_row(m, row + lines, row, left, right);
    fill_cells(m, bottom - lines + 1u, left, bottom, right, attr);
  } else {
    for (unsigned row = bottom; row >= top + lines; --row) copy_cell_row(m, row - lines, row, left, right);
    fill_cells(m, top, left, top + lines - 1u, right, attr);
  }
  reset_graphics_controller(v);
  note_picture_change(machine());
}

uint16_t bios_read_char(const MachineState& m, uint8_t page) {
  const VideoState& v = video_state(m);
  if (text_mode(v)) {
    const Cursor c = cursor_of(m, page);
    return mem16(m, cell_address(m, page, c.row, c.column));
  }
  // Graphics: the glyph whose pixels match the cell (any non-zero pixel counts as foreground).
  const Cursor c = cursor_of(m, 0);
  const unsigned height = v.char_height;
  uint8_t cell[16] = {};
  for (unsigned r = 0; r < height; ++r)
    for (unsigned b = 0; b < 8; ++b)
      if (get_pixel(m, c.column * 8 + b, c.row * height + r) != 0) cell[r] |= static_cast<uint8_t>(0x80 >> b);
  const uint8_t* font = rom_font8(m, height);
  for (unsigned ch = 0; ch < 256; ++ch) {
    bool same = true;
    for (unsigned r = 0; r < height && same; ++r) same = font[ch * height + r] == cell[r];
    if (same) return static_cast<uint16_t>(ch);
  }
  return 0;
}

void bios_teletype(MachineState& m, uint8_t ch, uint8_t colour) {
  VideoState& v = video_state(m);
  const bool text = text_mode(v);
  const uint8_t page = text ? mem8(m, bda::kActivePage) : 0;
  Cursor c = cursor_of(m, page);
  switch (ch) {
    case 0x07:
      speaker_beep();
      return;
    case 0x08:
      if (c.column > 0) --c.column;
      break;
    case 0x0A:
      ++c.row;
      break;
    case 0x0D:
      c.column = 0;
      break;
    default:
      if (text) {
        set_mem8(m, cell_address(m, page, c.row, c.column), ch);
      } else {
        draw_glyph(m, c.column, c.row, ch, colour);
        reset_graphics_controller(v);
      }
      if (++c.column >= v.columns) {
        c.column = 0;
        ++c.row;
      }
      break;
  }
  if (c.row >= v.rows) {
    // Scroll the page up one line; the new line takes the attribute found at the cursor.
    c.row = v.rows - 1u;
    const uint8_t attr = text ? mem8(m, cell_address(m, page, c.row, c.column) + 1) : 0;
    bios_scroll(m, true, 1, attr, 0, 0, static_cast<uint8_t>(v.rows - 1),
                static_cast<uint8_t>(v.columns - 1));
  }
  set_cursor_of(m, page, c);
  note_picture_change(machine());
}

void bios_write_string(MachineState& m, uint8_t flags, uint8_t attr, uint8_t page, uint8_t row,
                       uint8_t column, uint32_t text, uint16_t length) {
  const uint8_t active = mem8(m, bda::kActivePage);
  const uint16_t saved = bios_cursor_position(m, page);
  bios_set_cursor(m, page, row, column);
  // The string goes through the teletype of the active page; another page is written in place.
  const uint8_t saved_page = active;
  set_mem8(m, bda::kActivePage, page);
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t ch = mem8(m, text + i * ((flags & 2) ? 2u : 1u));
    const uint8_t a = (flags & 2) ? mem8(m, text + i * 2u + 1) : attr;
    if (ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D) {
      bios_teletype(m, ch, a);
      continue;
    }
    if (text_mode(video_state(m))) {
      bios_write_char(m, ch, a, page, 1, false);
      bios_teletype(m, ch, a);
    } else {
      bios_teletype(m, ch, a);
    }
  }
  set_mem8(m, bda::kActivePage, saved_page);
  if (!(flags & 1)) set_mem16(m, bda::kCursorPos + 2 * (page & 7), saved);
  program_cursor_position(m);
}

}  // namespace pc

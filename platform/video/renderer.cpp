// SPDX-License-Identifier: MIT
// The picture the monitor shows: text cells through the ROM fonts, planar and packed pixels
// through the attribute controller's palette and the DAC, from the CRT controller's start address.
#include "platform/video/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/video/adapter.h"
#include "platform/video/display.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

constexpr uint32_t rgb_from_dac(const uint8_t c[3]) {
  const auto eight = [](uint8_t v) { return static_cast<uint32_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); };
  return 0xFF000000u | eight(c[0]) << 16 | eight(c[1]) << 8 | eight(c[2]);
}

// An EGA's 6-bit colour (rgbRGB), or a CGA's (bit 4 intensity) in 200-line modes.
uint32_t rgb_from_ega(uint8_t value, bool cga_monitor) {
  uint8_t c[3];
  if (cga_monitor) {
    const uint8_t bright = (value & 0x10) ? 0x15 : 0;
    c[0] = static_cast<uint8_t>(((value >> 2) & 1) * 0x2A + bright);
    c[1] = static_cast<uint8_t>(((value >> 1) & 1) * 0x2A + bright);
    c[2] = static_cast<uint8_t>((value & 1) * 0x2A + bright);
    if ((value & 0x17) == 0x06) c[1] = 0x15;
  } else {
    c[0] = static_cast<uint8_t>(((value >> 2) & 1) * 0x2A + ((value >> 5) & 1) * 0x15);
    c[1] = static_cast<uint8_t>(((value >> 1) & 1) * 0x2A + ((value >> 4) & 1) * 0x15);
    c[2] = static_cast<uint8_t>((value & 1) * 0x2A + ((value >> 3) & 1) * 0x15);
  }
  return rgb_from_dac(c);
}

bool cga_monitor(const MachineState& m) {
  return m.adapter == AdapterKind::cga || (adapter_is_ega(m.adapter) && video_state(m).active_lines <= 200);
}

// The colour of a value leaving the attribute controller (a DAC index on a VGA).
uint32_t colour_of_index(const MachineState& m, uint8_t index) {
  const VideoState& v = video_state(m);
  if (!adapter_has_dac(m.adapter)) return rgb_from_ega(index & 0x3F, cga_monitor(m));
  return rgb_from_dac(v.dac[index & v.dac_mask]);
}

// A 4-bit pixel or text colour through the palette registers and the colour select register.
uint8_t attribute_output(const VideoState& v, uint8_t pixel) {
  const uint8_t palette = v.attr[pixel & 0x0F];
  const uint8_t select = v.attr[0x14];
  uint8_t out = palette & 0x3F;
  if (v.attr[0x10] & 0x80) out = static_cast<uint8_t>((out & 0x0F) | ((select & 0x03) << 4));
  return static_cast<uint8_t>(out | ((select & 0x0C) << 4));
}

void palette16(const MachineState& m, uint32_t out[16]) {
  const uint8_t enable = video_state(m).attr[0x12] & 0x0F;
  for (unsigned i = 0; i < 16; ++i)
    out[i] = colour_of_index(m, attribute_output(video_state(m), static_cast<uint8_t>(i & enable)));
}

// Everything besides the cells themselves that a text screen's pixels depend on: while it stays,
// a cell drawn as before is still right in the picture.
std::vector<uint32_t> text_setup(const MachineState& m, const Picture& out, const uint32_t colours[16]) {
  const VideoState& v = video_state(m);
  std::vector<uint32_t> setup = {v.mode,
                                 v.char_width,
                                 v.char_height,
                                 v.columns,
                                 v.rows,
                                 v.text_base,
                                 v.crtc[0x13],
                                 static_cast<uint32_t>(v.crtc[0x0A]) << 8 | v.crtc[0x0B],
                                 static_cast<uint32_t>(v.attr[0x10]),
                                 static_cast<uint32_t>(out.width),
                                 static_cast<uint32_t>(out.height)};
  setup.insert(setup.end(), colours, colours + 16);
  return setup;
}

// Picture rows of the text rows marked in `drawn`, neighbours joined into one band.
std::vector<RowBand> bands_of_rows(const std::vector<bool>& drawn, unsigned cell_height) {
  std::vector<RowBand> bands;
  for (unsigned row = 0; row < drawn.size(); ++row) {
    if (!drawn[row]) continue;
    const int first = static_cast<int>(row * cell_height), end = first + static_cast<int>(cell_height);
    if (!bands.empty() && bands.back().end == first) {
      bands.back().end = end;
    } else {
      bands.push_back({first, end});
    }
  }
  return bands;
}

// Draws the cells that differ from what this picture last showed of them (all of them after a
// change of mode, palette, font or cursor shape) and notes their rows in `out.changed`.
void render_text(const MachineState& m, Picture& out, bool blink_on) {
  const VideoState& v = video_state(m);
  const bool mono = v.mode == 7;
  // The front end renders while the program runs: a mode set may change the geometry under it.
  // Each field is read once, and the cells drawn are only those the picture has room for.
  const unsigned cw = std::max<unsigned>(v.char_width, 1), ch = std::max<unsigned>(v.char_height, 1);
  const unsigned rows = std::min<unsigned>(v.rows, static_cast<unsigned>(out.height) / ch);
  const unsigned columns = std::min<unsigned>(v.columns, static_cast<unsigned>(out.width) / cw);
  const bool nine = cw == 9;
  const uint8_t* font8 = rom_font8(m, ch);
  const uint8_t* font9 =
      &m.memory[video_rom::kBase + (ch >= 16 ? video_rom::kFont9x16 : video_rom::kFont9x14)];
  const bool line_graphics = v.attr[0x10] & 0x04;
  const bool blink_enabled = v.attr[0x10] & 0x08;
  uint32_t colours[16];
  palette16(m, colours);
  std::vector<uint32_t> setup = text_setup(m, out, colours);
  const size_t cells = static_cast<size_t>(rows) * columns;
  if (setup != out.drawn_setup || out.drawn_cells.size() != cells) {
    out.drawn_setup = std::move(setup);
    out.drawn_cells.assign(cells, ~0u);  // no cell key has the top bits set
  }
  const uint32_t start = displayed_start(m);
  const unsigned pitch = v.crtc[0x13] != 0 ? v.crtc[0x13] * 2u : columns;
  const uint32_t cursor = uint32_t{v.crtc[0x0E]} << 8 | v.crtc[0x0F];
  const bool cursor_shown =
      blink_on && !(v.crtc[0x0A] & 0x20) && (v.crtc[0x0A] & 0x1F) <= (v.crtc[0x0B] & 0x1F);
  const unsigned cursor_top = v.crtc[0x0A] & 0x1F, cursor_bottom = v.crtc[0x0B] & 0x1F;
  std::vector<bool> row_drawn(rows, false);
  for (unsigned row = 0; row < rows; ++row) {
    for (unsigned col = 0; col < columns; ++col) {
      const uint32_t cell = (start + row * pitch + col) & 0x3FFF;
      const uint8_t code = mem8(m, v.text_base + cell * 2);
      const uint8_t attr = mem8(m, v.text_base + cell * 2 + 1);
      const bool blinking = blink_enabled && (attr & 0x80);
      const bool cursor_here = cursor_shown && cell == cursor;
      // Start address and cursor position are not in the setup: a cell's key holds its share.
      const uint32_t key = uint32_t{code} | uint32_t{attr} << 8 | uint32_t{blinking && !blink_on} << 16 |
                           uint32_t{cursor_here} << 17;
      uint32_t& drawn = out.drawn_cells[row * columns + col];
      if (drawn == key) continue;
      drawn = key;
      row_drawn[row] = true;
      uint32_t fg, bg;
      bool underline = false;
      uint8_t fg_index = attr & 0x0F, bg_index = attr >> 4;
      if (blink_enabled) bg_index &= 7;
      if (mono) {
        // Monochrome attributes: 70h reverse, x1h underline, bit 3 bright, 00h/08h/80h/88h blank.
        const uint32_t normal = 0xFFAAAAAA, bright = 0xFFFFFFFF, black = 0xFF000000;
        const bool reverse = (attr & 0x77) == 0x70;
        const bool blank = (attr & 0x77) == 0x00;
        underline = (attr & 0x07) == 0x01;
        fg = blank || reverse ? black : (attr & 0x08) ? bright : normal;
        bg = reverse ? normal : black;
      } else {
        fg = colours[fg_index];
        bg = colours[bg_index];
      }
      if (blinking && !blink_on) fg = bg;
      for (unsigned y = 0; y < ch; ++y) {
        uint16_t bits;
        if (nine) {
          std::memcpy(&bits, font9 + (code * ch + y) * 2, 2);
          bits &= 0xFF00;  // the 9th column is the VGA's own rule, below
          // The VGA repeats the 8th column for the line-drawing characters C0h-DFh.
          if (line_graphics && code >= 0xC0 && code <= 0xDF)
            bits |= static_cast<uint16_t>((bits & 0x0100) >> 1);
        } else {
          bits = static_cast<uint16_t>(font8[code * ch + y] << 8);
        }
        if (underline && y == ch - 1u) bits = 0xFF80;
        if (cursor_here && y >= cursor_top && y <= cursor_bottom) bits = 0xFF80;
        uint32_t* p = &out.pixels[(row * ch + y) * out.width + col * cw];
        for (unsigned x = 0; x < cw; ++x) p[x] = (bits & (0x8000 >> x)) ? fg : bg;
      }
    }
  }
  out.changed = bands_of_rows(row_drawn, ch);
}

// Byte i of kSpread[b] is bit 7 - i of b: four planes combine into eight 4-bit pixels at once.
constexpr auto make_spread() {
  std::array<uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned i = 0; i < 8; ++i) t[b] |= uint64_t{(b >> (7 - i)) & 1u} << (8 * i);
  return t;
}
constexpr std::array<uint64_t, 256> kSpread = make_spread();

void render_planar(const MachineState& m, Picture& out) {
  const unsigned width = static_cast<unsigned>(out.width), height = static_cast<unsigned>(out.height);
  const VideoState& v = video_state(m);
  uint32_t colours[16];
  palette16(m, colours);
  const uint32_t start = displayed_start(m);
  const unsigned pitch = v.crtc[0x13] * 2u;
  const unsigned bytes = width / 8u;
  for (unsigned y = 0; y < height; ++y) {
    uint32_t* p = &out.pixels[y * out.width];
    uint32_t offset = start + y * pitch;
    for (unsigned b = 0; b < bytes; ++b, ++offset) {
      const uint8_t* cell = &v.vram[(offset & v.plane_mask) * 4];
      const uint64_t pixels =
          kSpread[cell[0]] | kSpread[cell[1]] << 1 | kSpread[cell[2]] << 2 | kSpread[cell[3]] << 3;
      for (unsigned i = 0; i < 8; ++i) *p++ = colours[(pixels >> (8 * i)) & 0x0F];
    }
  }
}

void render_packed(const MachineState& m, Picture& out) {
  const unsigned width = static_cast<unsigned>(out.width), height = static_cast<unsigned>(out.height);
  const VideoState& v = video_state(m);
  uint32_t colours[256];
  for (unsigned i = 0; i < 256; ++i) colours[i] = colour_of_index(m, static_cast<uint8_t>(i));
  const uint32_t start = displayed_start(m) * 4;  // the CRT controller counts doublewords here
  const unsigned pitch = v.crtc[0x13] * 8u;
  const uint32_t mask = v.memory_size - 1;
  for (unsigned y = 0; y < height; ++y) {
    uint32_t* p = &out.pixels[y * out.width];
    const uint32_t line = start + y * pitch;
    if (((line + width - 1) & mask) >= (line & mask)) {
      const uint8_t* src = &v.vram[line & mask];
      for (unsigned x = 0; x < width; ++x) p[x] = colours[src[x]];
    } else {
      for (unsigned x = 0; x < width; ++x) p[x] = colours[v.vram[(line + x) & mask]];
    }
  }
}

void render_cga(const MachineState& m, Picture& out) {
  const unsigned width = static_cast<unsigned>(out.width), height = static_cast<unsigned>(out.height);
  const VideoState& v = video_state(m);
  uint32_t colours[16];
  palette16(m, colours);
  const bool four = v.kind == VideoKind::cga4;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const uint8_t byte = mem8(m, 0xB8000 + (y & 1) * 0x2000 + (y >> 1) * 80 + x / (four ? 4 : 8));
      const unsigned pixel = four ? (byte >> ((3 - (x & 3)) * 2)) & 3 : (byte >> (7 - (x & 7))) & 1;
      out.pixels[y * out.width + x] = colours[pixel];
    }
  }
}

}  // namespace

uint32_t text_colour_rgb(const MachineState& m, uint8_t colour_index) {
  if (video_state(m).mode == 7)
    return (colour_index & 8) ? 0xFFFFFFFF : colour_index ? 0xFFAAAAAA : 0xFF000000;
  return colour_of_index(
      m, attribute_output(video_state(m),
                          static_cast<uint8_t>(colour_index & video_state(m).attr[0x12] & 0x0F)));
}

void packed_colours(const MachineState& m, uint32_t out[256]) {
  for (unsigned i = 0; i < 256; ++i) out[i] = colour_of_index(m, static_cast<uint8_t>(i));
}

bool display_blanked(const MachineState& m) {
  // The palette address source bit clear (or the screen turned off in the sequencer) blanks the
  // picture to the overscan colour.
  const VideoState& v = video_state(m);
  return adapter_is_vga_class(m.adapter) || adapter_is_ega(m.adapter)
             ? (!(v.attr_index & 0x20) || (v.seq[1] & 0x20))
             : false;
}

void render_display(const MachineState& m, Picture& out, bool blink_on) {
  const VideoState& v = video_state(m);
  out.width = v.width;
  out.height = v.height;
  out.text_mode = v.kind == VideoKind::text;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  const uint8_t overscan = v.attr[0x11];
  out.border = v.mode == 7 ? 0xFF000000 : colour_of_index(m, overscan);
  const bool blanked = display_blanked(m);
  if (blanked || v.kind != VideoKind::text) {
    out.drawn_cells.clear();
    out.changed.assign(1, RowBand{0, out.height});
  }
  if (blanked) {
    std::fill(out.pixels.begin(), out.pixels.end(), out.border);
    return;
  }
  switch (v.kind) {
    case VideoKind::text:
      render_text(m, out, blink_on);
      break;
    case VideoKind::planar16:
      render_planar(m, out);
      break;
    case VideoKind::packed256:
      render_packed(m, out);
      break;
    default:
      render_cga(m, out);
      break;
  }
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// int 10h: the video BIOS. Mode set and the character services are in their own files; here the
// dispatch, the palette and DAC calls, and the detection calls each adapter answers its own way.
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/video/adapter.h"
#include "platform/video/bios_text.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

namespace bda = video_bda;

uint32_t linear_of(uint16_t segment, uint16_t offset) {
  return (uint32_t{segment} << 4) + offset;
}

bool has_attribute_controller(const MachineState& m) {
  return adapter_is_vga_class(m.adapter) || adapter_is_ega(m.adapter) || m.adapter == AdapterKind::mcga;
}

// Function 10h: palette registers, overscan, blink and the DAC.
void palette_services(MachineState& m, Registers& r) {
  VideoState& v = video_state(m);
  if (!has_attribute_controller(m)) return;
  const bool dac = adapter_has_dac(m.adapter);
  switch (r.al()) {
    case 0x00:
      if (r.bl() < 16) v.attr[r.bl()] = r.bh() & 0x3F;
      break;
    case 0x01:
      v.attr[0x11] = r.bh();
      break;
    case 0x02: {
      const uint32_t table = linear_of(r.es, r.dx);
      for (unsigned i = 0; i < 16; ++i) v.attr[i] = mem8(m, table + i) & 0x3F;
      v.attr[0x11] = mem8(m, table + 16);
      break;
    }
    case 0x03:
      v.attr[0x10] = static_cast<uint8_t>(r.bl() ? (v.attr[0x10] | 0x08) : (v.attr[0x10] & ~0x08));
      set_mem8(m, bda::kModeControl,
               static_cast<uint8_t>(r.bl() ? (mem8(m, bda::kModeControl) | 0x20)
                                           : (mem8(m, bda::kModeControl) & ~0x20)));
      break;
    case 0x07:
      if (r.bl() < 21) r.set_bh(v.attr[r.bl()]);
      break;
    case 0x08:
      r.set_bh(v.attr[0x11]);
      break;
    case 0x09: {
      const uint32_t table = linear_of(r.es, r.dx);
      for (unsigned i = 0; i < 16; ++i) set_mem8(m, table + i, v.attr[i]);
      set_mem8(m, table + 16, v.attr[0x11]);
      break;
    }
    case 0x10:
      if (dac) {
        uint8_t* e = v.dac[r.bx & 0xFF];
        e[0] = r.dh() & 0x3F, e[1] = r.ch() & 0x3F, e[2] = r.cl() & 0x3F;
      }
      break;
    case 0x12:
      if (dac) {
        const uint32_t table = linear_of(r.es, r.dx);
        for (unsigned i = 0; i < r.cx && r.bx + i < 256; ++i)
          for (unsigned c = 0; c < 3; ++c) v.dac[r.bx + i][c] = mem8(m, table + i * 3 + c) & 0x3F;
      }
      break;
    case 0x15:
      if (dac) {
        const uint8_t* e = v.dac[r.bl()];
        r.set_dh(e[0]), r.set_ch(e[1]), r.set_cl(e[2]);
      }
      break;
    case 0x17:
      if (dac) {
        const uint32_t table = linear_of(r.es, r.dx);
        for (unsigned i = 0; i < r.cx && r.bx + i < 256; ++i)
          for (unsigned c = 0; c < 3; ++c) set_mem8(m, table + i * 3 + c, v.dac[r.bx + i][c]);
      }
      break;
    case 0x1A:
      if (dac) r.bx = 0;  // colour page state: paging off, page 0
      break;
    default:
      return;
  }
  note_picture_change(machine());
}

// Function 11h, subfunction 30h: where the ROM fonts are (the only part of 11h we offer).
void font_information(MachineState& m, Registers& r) {
  if (r.al() != 0x30) return;
  uint16_t offset;
  switch (r.bh()) {
    case 0x02:
      offset = video_rom::kFont8x14;
      break;
    case 0x03:
      offset = video_rom::kFont8x8;
      break;
    case 0x04:
      offset = video_rom::kFont8x8 + 128 * 8;
      break;
    case 0x06:
      offset = video_rom::kFont8x16;
      break;
    default:
      offset = static_cast<uint16_t>(rom_font8(m, video_state(m).char_height) - &m.memory[video_rom::kBase]);
      break;
  }
  r.es = video_rom::kSegment;
  r.bp = offset;
  r.cx = video_state(m).char_height;
  r.set_dl(static_cast<uint8_t>(video_state(m).rows - 1));
}

void ega_information(MachineState& m, Registers& r) {
  if (r.bl() != 0x10) return;
  const int code = ega_memory_code(m.adapter);
  if (code < 0 || m.adapter == AdapterKind::mcga) return;  // no EGA BIOS: BL comes back unchanged
  r.set_bh(0);                                             // colour display
  r.set_bl(static_cast<uint8_t>(code));
  r.set_ch(0);
  r.set_cl(0x09);  // switches: enhanced colour display
}

void display_combination(MachineState& m, Registers& r) {
  const uint8_t code = display_combination_code(m.adapter);
  if (code == 0) return;
  if (r.al() == 0x00) {
    r.set_bl(code);
    r.set_bh(0);
  }
  r.set_al(0x1A);
}

// Function 1Bh: the 64-byte state buffer at ES:DI, with the far pointer to the static table.
void functionality_information(MachineState& m, Registers& r) {
  if (r.bx != 0 || !adapter_has_dac(m.adapter)) return;
  const VideoState& v = video_state(m);
  uint8_t b[64] = {};
  b[0] = video_rom::kFunctionalityTable & 0xFF;
  b[1] = video_rom::kFunctionalityTable >> 8;
  b[2] = video_rom::kSegment & 0xFF;
  b[3] = video_rom::kSegment >> 8;
  b[0x04] = v.mode;
  b[0x05] = v.columns;
  std::memcpy(&b[0x07], &m.memory[bda::kPageSize], 2);
  std::memcpy(&b[0x09], &m.memory[bda::kPageStart], 2);
  std::memcpy(&b[0x0B], &m.memory[bda::kCursorPos], 16);
  std::memcpy(&b[0x1B], &m.memory[bda::kCursorShape], 2);
  b[0x1D] = mem8(m, bda::kActivePage);
  std::memcpy(&b[0x1E], &m.memory[bda::kCrtcPort], 2);
  b[0x20] = mem8(m, bda::kModeControl);
  b[0x21] = mem8(m, bda::kColourSelect);
  b[0x22] = v.rows;
  b[0x23] = v.char_height;
  b[0x25] = display_combination_code(m.adapter);
  const unsigned colours = v.kind == VideoKind::packed256 ? 256
                           : v.kind == VideoKind::cga4    ? 4
                           : v.kind == VideoKind::cga2    ? 2
                                                          : 16;
  b[0x27] = static_cast<uint8_t>(colours & 0xFF);
  b[0x28] = static_cast<uint8_t>(colours >> 8);
  b[0x29] = v.kind == VideoKind::text ? 8 : 1;
  b[0x2A] = v.active_lines >= 480 ? 3 : v.active_lines >= 400 ? 2 : v.active_lines >= 350 ? 1 : 0;
  b[0x2D] = 0x21;  // all modes on all displays, blink
  b[0x31] = static_cast<uint8_t>(ega_memory_code(m.adapter) < 0 ? 0 : ega_memory_code(m.adapter));
  const uint32_t buffer = linear_of(r.es, r.di);
  for (unsigned i = 0; i < 64; ++i) set_mem8(m, buffer + i, b[i]);
  r.set_al(0x1B);
}

// Function 0Bh, the CGA's colour select: BH=0 the border (text) or background and border (CGA
// graphics modes), BH=1 the palette of modes 4 and 5.
void cga_palette(MachineState& m, uint8_t which, uint8_t colour) {
  VideoState& v = video_state(m);
  const bool cga_graphics = v.kind == VideoKind::cga4 || v.kind == VideoKind::cga2;
  if (which == 0) {
    if (v.kind == VideoKind::text) {
      v.attr[0x11] = v.attr[colour & 0x0F];
    } else if (cga_graphics) {
      const uint8_t value = static_cast<uint8_t>((colour & 7) | ((colour & 8) << 1));
      v.attr[0x11] = value;
      if (v.kind == VideoKind::cga4) v.attr[0] = value;
    }
  } else if (which == 1 && v.kind == VideoKind::cga4) {
    const uint8_t base = (colour & 1) ? 0x13 : 0x12;
    for (unsigned i = 1; i < 4; ++i) v.attr[i] = static_cast<uint8_t>(base + 2 * (i - 1));
  }
  note_picture_change(machine());
}

}  // namespace

void program_cursor_shape(MachineState& m, uint16_t shape) {
  VideoState& v = video_state(m);
  uint8_t start = static_cast<uint8_t>(shape >> 8), end = static_cast<uint8_t>(shape & 0x1F);
  const uint8_t hidden = start & 0x20;
  start &= 0x1F;
  // Cursor emulation: shapes given for the CGA's 8-line cell are moved to the mode's cell.
  const unsigned h = v.char_height;
  if (h > 8 && start < 8 && end < 8) {
    if (start >= 4) start = static_cast<uint8_t>(start + h - 9);
    if (end >= 4) end = static_cast<uint8_t>(end + h - 9);
  }
  v.crtc[0x0A] = static_cast<uint8_t>(start | hidden);
  v.crtc[0x0B] = end;
  note_picture_change(machine());
}

void program_cursor_position(MachineState& m) {
  VideoState& v = video_state(m);
  const uint8_t page = mem8(m, bda::kActivePage);
  const uint16_t pos = mem16(m, bda::kCursorPos + 2 * (page & 7));
  const uint16_t cell =
      static_cast<uint16_t>(mem16(m, bda::kPageStart) / 2 + (pos >> 8) * v.columns + (pos & 0xFF));
  v.crtc[0x0E] = static_cast<uint8_t>(cell >> 8);
  v.crtc[0x0F] = static_cast<uint8_t>(cell & 0xFF);
  note_picture_change(machine());
}

void video_bios(MachineState& m, Registers& r) {
  switch (r.ah()) {
    case 0x00:
      set_video_mode(m, r.al(), r.bx);
      break;
    case 0x01:
      bios_set_cursor_shape(m, r.cx);
      break;
    case 0x02:
      bios_set_cursor(m, r.bh(), r.dh(), r.dl());
      break;
    case 0x03:
      r.dx = bios_cursor_position(m, r.bh());
      r.cx = mem16(m, bda::kCursorShape);
      break;
    case 0x05:
      bios_select_page(m, r.al());
      break;
    case 0x06:
    case 0x07:
      bios_scroll(m, r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x08:
      r.ax = bios_read_char(m, r.bh());
      break;
    case 0x09:
    case 0x0A:
      bios_write_char(m, r.al(), r.bl(), r.bh(), r.cx,
                      r.ah() == 0x0A && video_state(m).kind == VideoKind::text);
      break;
    case 0x0B:
      cga_palette(m, r.bh(), r.bl());
      break;
    case 0x0C:
      put_pixel(m, r.cx, r.dx, r.al());
      break;
    case 0x0D:
      r.set_al(get_pixel(m, r.cx, r.dx));
      break;
    case 0x0E:
      bios_teletype(m, r.al(), r.bl());
      break;
    case 0x0F:
      r.set_al(mem8(m, bda::kMode) | (mem8(m, bda::kEgaInfo) & 0x80));
      r.set_ah(video_state(m).columns);
      r.set_bh(mem8(m, bda::kActivePage));
      break;
    case 0x10:
      palette_services(m, r);
      break;
    case 0x11:
      font_information(m, r);
      break;
    case 0x12:
      ega_information(m, r);
      break;
    case 0x13:
      bios_write_string(m, r.al(), r.bl(), r.bh(), r.dh(), r.dl(), linear_of(r.es, r.bp), r.cx);
      break;
    case 0x1A:
      display_combination(m, r);
      break;
    case 0x1B:
      functionality_information(m, r);
      break;
    default:
      break;  // unknown functions return with the registers unchanged, as a BIOS does
  }
}

}  // namespace pc

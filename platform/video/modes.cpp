// SPDX-License-Identifier: MIT
// Setting a mode: the registers, the standard palette and DAC, cleared memory and the BIOS data
// area, as a VGA BIOS leaves them.
#include <cstdio>
#include <cstring>

#include "platform/machine/events.h"
#include "platform/machine/machine.h"
#include "platform/video/adapter.h"
#include "platform/video/vga_memory.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

namespace bda = video_bda;

// The 64 colours of an EGA (rgbRGB) as 6-bit DAC components.
void ega_colour(unsigned i, uint8_t out[3]) {
  out[0] = static_cast<uint8_t>(((i >> 2) & 1) * 0x2A + ((i >> 5) & 1) * 0x15);
  out[1] = static_cast<uint8_t>(((i >> 1) & 1) * 0x2A + ((i >> 4) & 1) * 0x15);
  out[2] = static_cast<uint8_t>((i & 1) * 0x2A + ((i >> 3) & 1) * 0x15);
}

// The 16 colours of a CGA (bit 4 intensity, bits 2-0 red, green, blue; colour 6 is brown).
void cga_colour(unsigned i, uint8_t out[3]) {
  const uint8_t bright = (i & 0x10) ? 0x15 : 0;
  out[0] = static_cast<uint8_t>(((i >> 2) & 1) * 0x2A + bright);
  out[1] = static_cast<uint8_t>(((i >> 1) & 1) * 0x2A + bright);
  out[2] = static_cast<uint8_t>((i & 1) * 0x2A + bright);
  if ((i & 0x17) == 0x06) out[1] = 0x15;
}

// The VGA's default 256-colour palette: the 16 CGA colours, 16 greys, then nine groups of 24 hues
// (three intensities, three saturations each) and 8 blacks.
void default_256_palette(uint8_t dac[256][3]) {
  for (unsigned i = 0; i < 16; ++i) cga_colour((i & 7) | ((i & 8) << 1), dac[i]);
  static constexpr uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                         0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (unsigned i = 0; i < 16; ++i) dac[16 + i][0] = dac[16 + i][1] = dac[16 + i][2] = kGreys[i];
  static constexpr uint8_t kRamps[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
  };
  unsigned index = 32;
  for (const auto& r : kRamps) {
    const uint8_t lo = r[0], hi = r[4];
    for (unsigned hue = 0; hue < 24; ++hue) {
      const unsigned segment = hue / 4, step = hue % 4;
      uint8_t rgb[3];
      // Blue to magenta, to red, to yellow, to green, to cyan, back towards blue.
      switch (segment) {
        case 0:
          rgb[0] = r[step], rgb[1] = lo, rgb[2] = hi;
          break;
        case 1:
          rgb[0] = hi, rgb[1] = lo, rgb[2] = r[4 - step];
          break;
        case 2:
          rgb[0] = hi, rgb[1] = r[step], rgb[2] = lo;
          break;
        case 3:
          rgb[0] = r[4 - step], rgb[1] = hi, rgb[2] = lo;
          break;
        case 4:
          rgb[0] = lo, rgb[1] = hi, rgb[2] = r[step];
          break;
        default:
          rgb[0] = lo, rgb[1] = r[4 - step], rgb[2] = hi;
          break;
      }
      std::memcpy(dac[index++], rgb, 3);
    }
  }
  for (; index < 256; ++index) dac[index][0] = dac[index][1] = dac[index][2] = 0;
}

// 200-line modes and every mode of a CGA: colours as a CGA monitor shows them.
bool cga_style_colours(const MachineState& m) {
  const VideoState& v = video_state(m);
  if (m.adapter == AdapterKind::cga) return true;
  return v.kind == VideoKind::cga4 || v.kind == VideoKind::cga2 ||
         (v.kind == VideoKind::planar16 && v.height == 200);
}

uint16_t page_size(const VideoState& v) {
  switch (v.kind) {
    case VideoKind::text:
      return v.columns == 40 ? 0x0800 : 0x1000;
    case VideoKind::cga4:
    case VideoKind::cga2:
      return 0x4000;
    default: {
      const uint32_t bytes =
          v.kind == VideoKind::packed256 ? uint32_t{v.width} * v.height : uint32_t{v.width} / 8 * v.height;
      return static_cast<uint16_t>(bytes > 0xFFFF ? 0 : bytes);
    }
  }
}

void set_registers(MachineState& m, const ModeInfo& mode) {
  VideoState& v = video_state(m);
  const bool text = v.kind == VideoKind::text;
  const bool cga = v.kind == VideoKind::cga4 || v.kind == VideoKind::cga2;
  std::memset(v.seq, 0, sizeof v.seq);
  std::memset(v.gc, 0, sizeof v.gc);
  std::memset(v.crtc, 0, sizeof v.crtc);
  std::memset(v.attr, 0, sizeof v.attr);

  v.seq[0] = 0x03;
  v.seq[1] = v.char_width == 9 ? 0x00 : 0x01;
  v.seq[2] = text ? 0x03 : 0x0F;
  v.seq[4] = text || cga ? 0x02 : v.kind == VideoKind::packed256 ? 0x0E : 0x06;

  v.gc[5] = text ? 0x10 : v.kind == VideoKind::packed256 ? 0x40 : v.kind == VideoKind::cga4 ? 0x30 : 0x00;
  const bool large_planes = v.kind == VideoKind::planar16 && uint32_t{v.width} / 8 * v.height > 0x10000;
  v.gc[6] = text ? (v.text_base == 0xB0000 ? 0x0A : 0x0E) : cga ? 0x0F : large_planes ? 0x01 : 0x05;
  v.gc[7] = text || cga ? 0x00 : 0x0F;
  v.gc[8] = 0xFF;

  v.attr[0x10] = text ? (mode.number == 7 ? 0x0E : 0x0C) : v.kind == VideoKind::packed256 ? 0x41 : 0x01;
  v.attr[0x12] = mode.number == 0x11 || mode.number == 0x06 ? 0x01 : 0x0F;
  v.attr[0x13] = text && v.char_width == 9 ? 0x08 : 0x00;

  uint16_t pitch_units;  // the CRTC offset register
  switch (v.kind) {
    case VideoKind::text:
      pitch_units = v.columns / 2;
      break;
    case VideoKind::packed256:
      pitch_units = v.width / 8;
      break;
    case VideoKind::planar16:
      pitch_units = v.width / 16;
      break;
    default:
      pitch_units = 40;
      break;
  }
  v.crtc[0x13] = static_cast<uint8_t>(pitch_units);
  v.crtc[0x09] = static_cast<uint8_t>(text ? v.char_height - 1 : v.height == 200 ? 0xC1 : 0x40);
  v.crtc[0x14] = v.kind == VideoKind::packed256 ? 0x40 : text ? 0x1F : 0x00;
  v.crtc[0x17] = v.kind == VideoKind::packed256 ? 0xA3 : 0xE3;
  v.misc_output = adapter_is_mono(m.adapter) ? 0x66 : 0x67;
  v.tseng_bank = 0;
  v.cga_mode_control = 0;
  v.cga_colour_select = mode.number == 0x06 ? 0x3F : mode.number <= 0x03 ? 0x00 : 0x30;
  v.attr_flipflop = 0;
  v.attr_index = 0x20;
}

// Blank cells in grey on black, in one pass over the 32 KiB (text memory lies inside the megabyte:
// B0000h or B8000h).
void blank_text_memory(MachineState& m, uint32_t base) {
  uint8_t* cells = &m.memory[base];
  for (uint32_t i = 0; i < 0x8000; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
}

void clear_memory(MachineState& m) {
  VideoState& v = video_state(m);
  switch (v.kind) {
    case VideoKind::text:
      blank_text_memory(m, v.text_base);
      break;
    case VideoKind::cga4:
    case VideoKind::cga2:
      std::memset(&m.memory[0xB8000], 0, 0x4000);
      break;
    default:
      zero_machine_memory(v.vram, sizeof v.vram);
      break;
  }
}

void set_bios_data(MachineState& m, bool cleared) {
  const VideoState& v = video_state(m);
  set_mem8(m, bda::kMode, v.mode);
  set_mem16(m, bda::kColumns, v.columns);
  set_mem16(m, bda::kPageSize, page_size(v));
  set_mem16(m, bda::kPageStart, 0);
  for (unsigned page = 0; page < 8; ++page) set_mem16(m, bda::kCursorPos + 2 * page, 0);
  const bool mono = v.mode == 7;
  set_mem16(m, bda::kCursorShape, mono ? 0x0B0C : 0x0607);
  set_mem8(m, bda::kActivePage, 0);
  set_mem16(m, bda::kCrtcPort, mono ? 0x3B4 : 0x3D4);
  set_mem8(m, bda::kModeControl, mono ? 0x29 : v.kind == VideoKind::text ? 0x29 : 0x1E);
  set_mem8(m, bda::kColourSelect, v.cga_colour_select);
  set_mem8(m, bda::kRowsMinusOne, static_cast<uint8_t>(v.rows - 1));
  set_mem16(m, bda::kCharHeight, v.char_height);
  const int memory_code = ega_memory_code(m.adapter);
  set_mem8(m, bda::kEgaInfo,
           static_cast<uint8_t>((cleared ? 0x00 : 0x80) | ((memory_code < 0 ? 0 : memory_code) << 5)));
  set_mem8(m, bda::kEgaSwitches, 0xF9);
  set_mem8(m, bda::kVgaFlags, 0x11);
  set_mem8(m, bda::kDccIndex, 0x0B);
  // Equipment bits 4-5: the initial display, which a VGA BIOS keeps in step with the mode.
  uint8_t equipment = mem8(m, bda::kEquipment) & 0xCF;
  equipment |= mono ? 0x30 : 0x20;
  set_mem8(m, bda::kEquipment, equipment);
}

}  // namespace

void load_mode_palette(MachineState& m) {
  VideoState& v = video_state(m);
  const bool wide_planar = v.kind == VideoKind::planar16 && v.width >= 800;
  if (v.kind == VideoKind::packed256 || wide_planar) {
    // The palette registers pass pixel values straight to DAC entries 0 to 15.
    for (unsigned i = 0; i < 16; ++i) v.attr[i] = static_cast<uint8_t>(i);
    default_256_palette(v.dac);
  } else if (cga_style_colours(m)) {
    static constexpr uint8_t kCgaText[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                             0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    static constexpr uint8_t kMode4[4] = {0x00, 0x13, 0x15, 0x17};
    static constexpr uint8_t kMode5[4] = {0x00, 0x13, 0x14, 0x17};
    std::memcpy(v.attr, kCgaText, 16);
    if (v.mode == 4) std::memcpy(v.attr, kMode4, 4);
    if (v.mode == 5) std::memcpy(v.attr, kMode5, 4);
    if (v.mode == 6) v.attr[1] = 0x17;
    for (unsigned i = 0; i < 64; ++i) cga_colour(i, v.dac[i]);
    std::memset(v.dac[64], 0, 3 * 192);
  } else if (v.mode == 0x11) {
    for (unsigned i = 0; i < 16; ++i) v.attr[i] = 0x3F;
    v.attr[0] = 0;
    for (unsigned i = 0; i < 64; ++i) ega_colour(i, v.dac[i]);
    std::memset(v.dac[64], 0, 3 * 192);
  } else {
    static constexpr uint8_t kEgaPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    std::memcpy(v.attr, kEgaPalette, 16);
    for (unsigned i = 0; i < 64; ++i) ega_colour(i, v.dac[i]);
    std::memset(v.dac[64], 0, 3 * 192);
  }
  v.dac_mask = 0xFF;
  note_picture_change(machine());
}

bool set_video_mode(MachineState& m, uint8_t al, uint16_t bx) {
  // A monochrome card's BIOS sets mode 7 whatever mode is asked for, as the PC BIOS does when the
  // equipment byte names a monochrome display.
  const uint8_t number = adapter_is_mono(m.adapter) ? 0x07 : al & 0x7F;
  const ModeInfo* mode = find_mode(m.adapter, number);
  if (mode == nullptr) return false;
  VideoState& v = video_state(m);
  v.mode = number;
  v.kind = mode->kind;
  v.memory_size = adapter_memory(m.adapter);
  // At least 64 KiB a plane: the MCGA's 64 KiB hold mode 11h as one plane.
  v.plane_mask = (v.memory_size / 4 > 0x10000 ? v.memory_size / 4 : 0x10000) - 1;
  v.text_base = number == 7 ? 0xB0000 : 0xB8000;
  v.refresh_centihz = refresh_rate_centihz(m.adapter, *mode);
  if (mode->kind == VideoKind::text) {
    // The text cell of each adapter: 9x16 on a VGA, 8x16 on an MCGA, 8x14 on an EGA, 8x8 on a
    // CGA, 9x14 on a monochrome card.
    const AdapterKind a = m.adapter;
    v.char_width = adapter_is_vga_class(a) || a == AdapterKind::hercules ? 9 : 8;
    v.char_height = a == AdapterKind::cga ? 8 : adapter_is_ega(a) || a == AdapterKind::hercules ? 14 : 16;
    v.columns = static_cast<uint8_t>(mode->width);
    v.rows = static_cast<uint8_t>(mode->height);
    v.width = static_cast<uint16_t>(v.columns * v.char_width);
    v.height = static_cast<uint16_t>(v.rows * v.char_height);
  } else {
    v.char_width = 8;
    v.char_height = mode->char_height;
    v.width = mode->width;
    v.height = mode->height;
    v.columns = static_cast<uint8_t>(mode->width / 8);
    v.rows = static_cast<uint8_t>(mode->height / mode->char_height);
  }
  // Frame timing: the lines of the monitor's frame, for the input status register.
  const unsigned scan =
      mode->kind == VideoKind::text
          ? v.height
          : (v.height == 200 ? (adapter_is_vga_class(m.adapter) || m.adapter == AdapterKind::mcga ? 400 : 200)
                             : mode->scan_lines);
  v.active_lines = static_cast<uint16_t>(scan);
  v.total_lines = static_cast<uint16_t>(scan <= 200 ? 262 : scan <= 400 ? 449 : scan * 35 / 32);

  set_registers(m, *mode);
  load_mode_palette(m);
  const bool keep = al & 0x80;
  if (!keep) clear_memory(m);
  set_bios_data(m, !keep);
  program_cursor_shape(m, mem16(m, video_bda::kCursorShape));
  program_cursor_position(m);
  update_memory_path(m);
  note_picture_change(machine());
  char text[8];
  std::snprintf(text, sizeof text, "%X", number);
  log_event("mode", text);
  (void)bx;  // the extra value of SVGA mode sets: our BIOS needs none
  return true;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
#include "programs/gifview/export/screen_gathering.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/pc.h"
#include "programs/gifview/export/save_block.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint32_t kBankSize = 0x10000;

// Planes larger than 64K are seen through the 128K window A000h-BFFFFh.
uint32_t plane_window_bytes() {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  const ModeRow& row = mode_table[pic.mode_index];
  return uint32_t{row.width} / 8 * row.height > kBankSize ? 2 * kBankSize : kBankSize;
}

pc::FarPtr plane_address(uint32_t offset) {
  return pc::FarPtr{0xA0000 + offset};
}

uint32_t plane_line_bytes() {
  SaveMemory& save = viewer().save;
  return (save.width + 7u) / 8;
}

// Copies between the 256-colour screen and the host, bank by bank.
void copy_packed(uint32_t address, uint8_t* bytes, uint32_t count, bool to_screen, int& bank) {
  while (count > 0) {
    const int wanted = static_cast<int>(address >> 16);
    if (wanted != bank) {
      select_bank(static_cast<uint16_t>(wanted), BankUse::read_write);
      bank = wanted;
    }
    const uint32_t within = address & 0xFFFF;
    const uint32_t n = std::min(count, kBankSize - within);
    const pc::FarPtr at = pc::MK_FP(0xA000, static_cast<uint16_t>(within));
    if (to_screen) {
      pc::copy_to_far(at, bytes, n);
    } else {
      pc::copy_from_far(bytes, at, n);
    }
    address += n;
    bytes += n;
    count -= n;
  }
}

void copy_packed_lines(int first, int last, bool to_screen) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  int bank = -1;
  for (int y = first; y <= last; ++y) {
    uint8_t* line = save_block_bytes_at(uint32_t(y - first) * save.width, save.width);
    copy_packed(uint32_t(y) * pic.bytes_per_line, line, save.width, to_screen, bank);
  }
}

// The eight bits of a plane byte as eight pixels of 0 or 1, leftmost (bit 7) first, in the bytes of
// a 64-bit word from its lowest: four of them shifted into place give eight packed pixels at once.
struct PixelSpread {
  uint64_t pixels[256];
  constexpr PixelSpread() : pixels() {
    for (int b = 0; b < 256; ++b) {
      for (int bit = 0; bit < 8; ++bit) {
        if (b & (0x80 >> bit)) pixels[b] |= uint64_t{1} << (8 * bit);
      }
    }
  }
};
constexpr PixelSpread kSpread;

// One line of line_planes (plane 3 first) as `width` packed pixels of 4 bits.
void packed_from_planes(uint8_t* out, uint32_t width) {
  const auto& line_planes = writer_lines().line_planes;
  const uint32_t whole = width / 8;
  for (uint32_t i = 0; i < whole; ++i) {
    const uint64_t eight = kSpread.pixels[line_planes[0][i]] << 3 | kSpread.pixels[line_planes[1][i]] << 2 |
                           kSpread.pixels[line_planes[2][i]] << 1 | kSpread.pixels[line_planes[3][i]];
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out + 8 * i, &eight, 8);
    } else {
      for (int k = 0; k < 8; ++k) out[8 * i + k] = static_cast<uint8_t>(eight >> (8 * k));
    }
  }
  for (uint32_t x = whole * 8; x < width; ++x) {
    const uint32_t index = x / 8, bit = 7 - x % 8;
    int value = 0;
    for (const auto& plane : line_planes) value = value * 2 + ((plane[index] >> bit) & 1);
    out[x] = static_cast<uint8_t>(value);
  }
}

void write_plane_bytes(uint32_t offset, const uint8_t* from, uint32_t count) {
  const uint32_t window = plane_window_bytes();
  if (offset >= window) return;
  pc::copy_to_far(plane_address(offset), from, std::min(count, window - offset));
}

}  // namespace

void begin_plane_reads() {
  pc::outportb(0x3CE, 0x05);
  pc::outportb(0x3CF, 0x00);
}

void select_read_plane(int plane) {
  pc::outportb(0x3CE, 0x04);
  pc::outportb(0x3CF, static_cast<uint8_t>(plane));
}

void read_plane_bytes(uint32_t offset, uint8_t* to, uint32_t count) {
  const uint32_t window = plane_window_bytes();
  const uint32_t inside = offset < window ? std::min(count, window - offset) : 0;
  if (inside) pc::copy_from_far(to, plane_address(offset), inside);
  std::memset(to + inside, 0, count - inside);
}

uint32_t planar_band_bytes(int lines) {
  return 4u * plane_line_bytes() * static_cast<uint32_t>(lines);
}

void save_band(int first, int last) {
  PictureState& pic = viewer().pic;
  if (pic.vga_mode_selected) {
    copy_packed_lines(first, last, false);
    return;
  }
  const uint32_t count = plane_line_bytes();
  begin_plane_reads();
  uint32_t at = 0;
  for (int plane = 3; plane >= 0; --plane) {
    select_read_plane(plane);
    for (int y = first; y <= last; ++y, at += count) {
      read_plane_bytes(uint32_t(y) * pic.bytes_per_line, save_block_bytes_at(at, count), count);
    }
  }
}

void restore_band(int first, int last) {
  PictureState& pic = viewer().pic;
  if (pic.vga_mode_selected) {
    copy_packed_lines(first, last, true);
    return;
  }
  const uint32_t count = plane_line_bytes();
  uint32_t at = 0;
  for (int plane = 3; plane >= 0; --plane) {
    pc::outportb(0x3C4, 0x02);
    pc::outportb(0x3C5, static_cast<uint8_t>(1 << plane));
    for (int y = first; y <= last; ++y, at += count) {
      write_plane_bytes(uint32_t(y) * pic.bytes_per_line, save_block_bytes_at(at, count), count);
    }
  }
  pc::outportb(0x3C4, 0x02);
  pc::outportb(0x3C5, 0x0F);
}

void gather_lines(int first, int last) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  auto& line_planes = writer_lines().line_planes;
  if (pic.vga_mode_selected) {
    copy_packed_lines(first, last, false);
    return;
  }
  const uint32_t count = plane_line_bytes();
  begin_plane_reads();
  for (int y = first; y <= last; ++y) {
    for (int plane = 3; plane >= 0; --plane) {
      select_read_plane(plane);
      read_plane_bytes(uint32_t(y) * pic.bytes_per_line, line_planes[3 - plane], count);
    }
    uint8_t* out = save_block_bytes_at(uint32_t(y - first) * save.width, save.width);
    packed_from_planes(out, save.width);
  }
}

void ega_palette_to_rgb(uint8_t table[48]) {
  PictureState& pic = viewer().pic;
  for (int i = 0; i < 16; ++i) {
    const int p = pic.ega_palette[i];
    table[3 * i] = static_cast<uint8_t>((((p & 0x20) >> 5) + ((p & 0x04) >> 1)) * 85);
    table[3 * i + 1] = static_cast<uint8_t>((((p & 0x10) >> 4) + (p & 0x02)) * 85);
    table[3 * i + 2] = static_cast<uint8_t>((((p & 0x08) >> 3) + ((p & 0x01) << 1)) * 85);
  }
}

}  // namespace gifview

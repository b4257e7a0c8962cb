// SPDX-License-Identifier: MIT
#include "platform/video/adapter.h"

#include <cstring>

#include "platform/video/video_state.h"

namespace pc {
namespace {

using K = VideoKind;

// Every mode any of our BIOSes knows. Text modes give columns and rows; their cell size depends
// on the adapter. The SVGA numbers are those of Tseng-style BIOSes.
constexpr ModeInfo kModes[] = {
    {0x00, K::text, 40, 25, 16, 4, 400, 0},        {0x01, K::text, 40, 25, 16, 4, 400, 0},
    {0x02, K::text, 80, 25, 16, 4, 400, 0},        {0x03, K::text, 80, 25, 16, 4, 400, 0},
    {0x04, K::cga4, 320, 200, 8, 2, 400, 0},       {0x05, K::cga4, 320, 200, 8, 2, 400, 0},
    {0x06, K::cga2, 640, 200, 8, 1, 400, 0},       {0x07, K::text, 80, 25, 14, 4, 350, 0},
    {0x0D, K::planar16, 320, 200, 8, 4, 400, 0},   {0x0E, K::planar16, 640, 200, 8, 4, 400, 0},
    {0x10, K::planar16, 640, 350, 14, 4, 350, 0},  {0x11, K::planar16, 640, 480, 16, 1, 480, 0},
    {0x12, K::planar16, 640, 480, 16, 4, 480, 0},  {0x13, K::packed256, 320, 200, 8, 8, 400, 0},
    {0x2D, K::packed256, 640, 350, 14, 8, 350, 1}, {0x5E, K::packed256, 640, 400, 16, 8, 400, 1},
    {0x2E, K::packed256, 640, 480, 16, 8, 480, 1}, {0x2F, K::packed256, 720, 512, 16, 8, 512, 1},
    {0x30, K::packed256, 800, 600, 16, 8, 600, 1}, {0x29, K::planar16, 800, 600, 16, 4, 600, 1},
    {0x36, K::planar16, 960, 720, 16, 4, 720, 1},  {0x37, K::planar16, 1024, 768, 16, 4, 768, 1},
};

bool is_svga(AdapterKind a) {
  return a == AdapterKind::svga || a == AdapterKind::svga_paradise;
}

bool adapter_knows(AdapterKind a, const ModeInfo& mode) {
  const uint8_t n = mode.number;
  if (mode.svga) return is_svga(a);
  switch (a) {
    case AdapterKind::hercules:
      return n == 0x07;
    case AdapterKind::cga:
      return n <= 0x06;
    case AdapterKind::mcga:
      return n <= 0x06 || n == 0x11 || n == 0x13;
    case AdapterKind::ega:
    case AdapterKind::ega128:
    case AdapterKind::ega64:
      return n <= 0x06 || n == 0x0D || n == 0x0E || n == 0x10;
    default:  // vga and the SVGAs
      return n != 0x07;
  }
}

}  // namespace

const ModeInfo* find_mode(AdapterKind adapter, uint8_t number) {
  for (const ModeInfo& mode : kModes) {
    if (mode.number == number && adapter_knows(adapter, mode)) return &mode;
  }
  return nullptr;
}

uint32_t adapter_memory(AdapterKind adapter) {
  switch (adapter) {
    case AdapterKind::svga:
    case AdapterKind::svga_paradise:
      return 1u << 20;
    case AdapterKind::vga:
    case AdapterKind::ega:
      return 256u << 10;
    case AdapterKind::ega128:
      return 128u << 10;
    case AdapterKind::ega64:
    case AdapterKind::mcga:
    case AdapterKind::hercules:
      return 64u << 10;
    case AdapterKind::cga:
      return 16u << 10;
  }
  return 256u << 10;
}

bool adapter_has_dac(AdapterKind adapter) {
  return adapter_is_vga_class(adapter) || adapter == AdapterKind::mcga;
}

bool adapter_is_vga_class(AdapterKind adapter) {
  return is_svga(adapter) || adapter == AdapterKind::vga;
}

bool adapter_is_ega(AdapterKind adapter) {
  return adapter == AdapterKind::ega || adapter == AdapterKind::ega128 || adapter == AdapterKind::ega64;
}

bool adapter_is_mono(AdapterKind adapter) {
  return adapter == AdapterKind::hercules;
}

uint8_t display_combination_code(AdapterKind adapter) {
  if (adapter_is_vga_class(adapter)) return 0x08;  // VGA with analog colour display
  if (adapter == AdapterKind::mcga) return 0x0C;   // MCGA with analog colour display
  return 0;                                        // EGA, CGA and MDA BIOSes lack the call
}

int ega_memory_code(AdapterKind adapter) {
  switch (adapter) {
    case AdapterKind::svga:
    case AdapterKind::svga_paradise:
    case AdapterKind::vga:
    case AdapterKind::ega:
      return 3;  // 256 KiB
    case AdapterKind::ega128:
      return 1;
    case AdapterKind::ega64:
      return 0;
    default:
      return -1;
  }
}

void static_functionality_table(AdapterKind adapter, uint8_t out[16]) {
  std::memset(out, 0, 16);
  // Bytes 0 to 6: bit n of byte k is set when mode 8k + n can be set.
  for (const ModeInfo& mode : kModes) {
    if (!adapter_knows(adapter, mode) || mode.number >= 0x38) continue;
    out[mode.number / 8] |= static_cast<uint8_t>(1u << (mode.number % 8));
  }
  // Programs learn of the SVGA modes 2Fh, 36h and 5Eh only from their users: this BIOS, like the
  // cards it stands for, leaves them out of the table.
  out[0x2F / 8] &= static_cast<uint8_t>(~(1u << (0x2F % 8)));
  out[0x36 / 8] &= static_cast<uint8_t>(~(1u << (0x36 % 8)));
  const bool mcga = adapter == AdapterKind::mcga;
  out[7] = mcga ? 0x04 : 0x07;   // scan lines: 200, 350, 400
  out[8] = mcga ? 4 : 8;         // character blocks
  out[9] = 2;                    // blocks active at once
  out[10] = mcga ? 0x0C : 0xFF;  // palette, DAC, cursor emulation and more
  out[11] = mcga ? 0x00 : 0x0E;
  out[14] = mcga ? 0x00 : 0x3F;  // save pointer functions
}

uint16_t refresh_rate_centihz(AdapterKind adapter, const ModeInfo& mode) {
  if (adapter == AdapterKind::hercules) return 5000;
  if (adapter == AdapterKind::cga || adapter_is_ega(adapter)) return 6000;
  switch (mode.scan_lines) {
    case 480:
    case 512:
    case 720:
    case 768:
      return 6000;
    case 600:
      return 5600;
    default:  // 350 and 400 lines, 200-line modes scanned twice
      return 7000;
  }
}

}  // namespace pc

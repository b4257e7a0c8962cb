// SPDX-License-Identifier: MIT
// Pixels of the graphics modes as the BIOS reaches them: straight in video memory (planar and
// packed modes) or in the CGA's interleaved memory at B8000h.
#include "platform/machine/machine.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

uint32_t cga_address(unsigned x, unsigned y, unsigned pixels_per_byte) {
  return 0xB8000 + (y & 1) * 0x2000 + (y >> 1) * 80 + x / pixels_per_byte;
}

}  // namespace

uint8_t get_pixel(const MachineState& m, unsigned x, unsigned y) {
  const VideoState& v = video_state(m);
  if (x >= v.width || y >= v.height) return 0;
  switch (v.kind) {
    case VideoKind::planar16: {
      const uint32_t offset = ((y * (v.width / 8u)) + x / 8) & v.plane_mask;
      const unsigned bit = 7 - (x & 7);
      uint8_t colour = 0;
      for (unsigned p = 0; p < 4; ++p)
        colour |= static_cast<uint8_t>(((v.vram[offset * 4 + p] >> bit) & 1) << p);
      return colour;
    }
    case VideoKind::packed256:
      return v.vram[(y * v.width + x) & (v.memory_size - 1)];
    case VideoKind::cga4:
      return (mem8(m, cga_address(x, y, 4)) >> ((3 - (x & 3)) * 2)) & 3;
    case VideoKind::cga2:
      return (mem8(m, cga_address(x, y, 8)) >> (7 - (x & 7))) & 1;
    default:
      return 0;
  }
}

// Bit 7 of the colour XORs the pixel with the rest of the colour, as the BIOS does, except in the
// 256-colour modes, where every value is a colour.
void put_pixel(MachineState& m, unsigned x, unsigned y, uint8_t colour) {
  VideoState& v = video_state(m);
  if (x >= v.width || y >= v.height) return;
  const bool xor_mode = colour & 0x80;
  switch (v.kind) {
    case VideoKind::planar16: {
      const uint32_t offset = ((y * (v.width / 8u)) + x / 8) & v.plane_mask;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      for (unsigned p = 0; p < 4; ++p) {
        uint8_t& plane = v.vram[offset * 4 + p];
        const bool on = (colour >> p) & 1;
        if (xor_mode) {
          if (on) plane ^= bit;
        } else {
          plane = static_cast<uint8_t>(on ? (plane | bit) : (plane & ~bit));
        }
      }
      break;
    }
    case VideoKind::packed256:
      v.vram[(y * v.width + x) & (v.memory_size - 1)] = colour;  // all 8 bits are the colour here
      break;
    case VideoKind::cga4:
    case VideoKind::cga2: {
      const bool four = v.kind == VideoKind::cga4;
      const uint32_t a = cga_address(x, y, four ? 4 : 8);
      const unsigned shift = four ? (3 - (x & 3)) * 2 : 7 - (x & 7);
      const uint8_t mask = static_cast<uint8_t>((four ? 3 : 1) << shift);
      const uint8_t bits = static_cast<uint8_t>(((colour & (four ? 3 : 1)) << shift) & mask);
      uint8_t byte = mem8(m, a);
      byte = xor_mode ? static_cast<uint8_t>(byte ^ bits) : static_cast<uint8_t>((byte & ~mask) | bits);
      set_mem8(m, a, byte);
      break;
    }
    default:
      return;
  }
  note_picture_change(machine());
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// The graphics controller's data path (write modes 0 to 3, data rotate and function, set/reset,
// bit mask, read modes 0 and 1 with the latches) and the sequencer's map mask and chain-4.
#include "platform/video/vga_memory.h"

#include <cstring>

#include "platform/video/adapter.h"

namespace pc {
namespace {

// Each of the four low bits becomes a byte of all ones: plane masks and set/reset values.
constexpr uint32_t expand_bits(uint8_t bits) {
  return ((bits & 1) ? 0x000000FFu : 0) | ((bits & 2) ? 0x0000FF00u : 0) | ((bits & 4) ? 0x00FF0000u : 0) |
         ((bits & 8) ? 0xFF000000u : 0);
}

constexpr uint32_t kExpand[16] = {
    expand_bits(0),  expand_bits(1),  expand_bits(2),  expand_bits(3),  expand_bits(4),  expand_bits(5),
    expand_bits(6),  expand_bits(7),  expand_bits(8),  expand_bits(9),  expand_bits(10), expand_bits(11),
    expand_bits(12), expand_bits(13), expand_bits(14), expand_bits(15),
};

enum Gc : uint8_t {
  kSetReset = 0,
  kEnableSetReset = 1,
  kColourCompare = 2,
  kDataRotate = 3,
  kReadMap = 4,
  kGcMode = 5,
  kGcMisc = 6,
  kColourDontCare = 7,
  kBitMask = 8,
};

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

inline uint8_t rotate_right(uint8_t value, unsigned count) {
  count &= 7;
  return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

// The four plane bytes the graphics controller produces for a processor write of `value`, before
// the map mask: write modes, set/reset, the logical function and the bit mask against the latches.
uint32_t planar_write_data(const VideoState& v, uint8_t value) {
  const uint8_t* gc = v.gc;
  const uint32_t latch = v.latch;
  uint32_t data;
  uint32_t mask = gc[kBitMask] * 0x01010101u;
  switch (gc[kGcMode] & 3) {
    case 0: {
      const uint8_t rotated = rotate_right(value, gc[kDataRotate]);
      const uint32_t enable = kExpand[gc[kEnableSetReset] & 15];
      data = (rotated * 0x01010101u & ~enable) | (kExpand[gc[kSetReset] & 15] & enable);
      break;
    }
    case 1:
      return latch;
    case 2:
      data = kExpand[value & 15];
      break;
    default: {  // 3: the rotated value ANDed with the bit mask is the mask; set/reset the data
      const uint8_t rotated = rotate_right(value, gc[kDataRotate]);
      mask = (rotated & gc[kBitMask]) * 0x01010101u;
      data = kExpand[gc[kSetReset] & 15];
      break;
    }
  }
  switch ((gc[kDataRotate] >> 3) & 3) {
    case 1:
      data &= latch;
      break;
    case 2:
      data |= latch;
      break;
    case 3:
      data ^= latch;
      break;
    default:
      break;
  }
  return (data & mask) | (latch & ~mask);
}

uint8_t planar_read_result(const VideoState& v) {
  if (v.gc[kGcMode] & 0x08) {
    // Read mode 1: a bit is set where every plane not "don't care" matches the colour compare.
    const uint32_t differ =
        (v.latch ^ kExpand[v.gc[kColourCompare] & 15]) & kExpand[v.gc[kColourDontCare] & 15];
    return static_cast<uint8_t>(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
  }
  return static_cast<uint8_t>(v.latch >> (8 * (v.gc[kReadMap] & 3)));
}

}  // namespace

uint8_t vga_read(VideoState& v, uint32_t linear) {
  const uint32_t offset = linear - v.window_first;
  if (v.path == MemoryPath::chain4) {
    const uint32_t address = (offset + v.read_base) & (v.memory_size - 1);
    v.latch = load32(&v.vram[address & ~3u]);
    return v.vram[address];
  }
  if (v.path == MemoryPath::planar) {
    const uint32_t plane_offset = (offset + v.read_base) & v.plane_mask;
    v.latch = load32(&v.vram[plane_offset * 4]);
    return planar_read_result(v);
  }
  return 0xFF;
}

void vga_write(VideoState& v, uint32_t linear, uint8_t value) {
  ++v.generation;
  const uint32_t offset = linear - v.window_first;
  const uint8_t map_mask = v.seq[2] & 15;
  if (v.path == MemoryPath::chain4) {
    const uint32_t address = (offset + v.write_base) & (v.memory_size - 1);
    if (!(map_mask & (1u << (address & 3)))) return;
    if (v.plain_write) {
      v.vram[address] = value;
    } else {
      const uint32_t data = planar_write_data(v, value);
      v.vram[address] = static_cast<uint8_t>(data >> (8 * (address & 3)));
    }
    return;
  }
  if (v.path == MemoryPath::planar) {
    const uint32_t plane_offset = (offset + v.write_base) & v.plane_mask;
    uint8_t* cell = &v.vram[plane_offset * 4];
    const uint32_t data = v.plain_write ? value * 0x01010101u : planar_write_data(v, value);
    const uint32_t planes = kExpand[map_mask];
    store32(cell, (load32(cell) & ~planes) | (data & planes));
  }
}

void update_banks(MachineState& m) {
  VideoState& v = m.video;
  v.read_base = v.write_base = 0;
  if (v.kind != VideoKind::planar16 && v.kind != VideoKind::packed256) return;
  if (m.adapter == AdapterKind::svga) {
    // Tseng style: write bank in bits 0-2, read bank in bits 3-5; 64 KiB of the processor's view
    // (plane bytes in planar modes) a bank.
    v.write_base = (v.tseng_bank & 7u) << 16;
    v.read_base = ((v.tseng_bank >> 3) & 7u) << 16;
  } else if (m.adapter == AdapterKind::svga_paradise) {
    // Paradise: one offset for reads and writes, in 4 KiB units.
    v.write_base = v.read_base = static_cast<uint32_t>(v.gc[9]) << 12;
  }
}

void update_memory_path(MachineState& m) {
  VideoState& v = m.video;
  const uint8_t* gc = v.gc;
  v.plain_write = (gc[kGcMode] & 3) == 0 && gc[kEnableSetReset] == 0 && (gc[kDataRotate] & 0x1F) == 0 &&
                  gc[kBitMask] == 0xFF;
  switch (v.kind) {
    case VideoKind::planar16:
    case VideoKind::packed256:
      v.path = (v.seq[4] & 0x08) ? MemoryPath::chain4 : MemoryPath::planar;
      break;
    default:
      v.path = MemoryPath::none;  // text and CGA memory are ordinary memory at B8000h
      break;
  }
  if (v.path == MemoryPath::none) {
    v.window_first = v.window_end = 0;
  } else {
    static constexpr uint32_t kFirst[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr uint32_t kEnd[4] = {0xC0000, 0xB0000, 0xB8000, 0xC0000};
    const unsigned map = (gc[kGcMisc] >> 2) & 3;
    v.window_first = kFirst[map];
    v.window_end = kEnd[map];
  }
  update_banks(m);
}

}  // namespace pc

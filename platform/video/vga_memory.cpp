// SPDX-License-Identifier: MIT
// The graphics controller's data path (write modes 0 to 3, data rotate and function, set/reset,
// bit mask, read modes 0 and 1 with the latches) and the sequencer's map mask and chain-4.
#include "platform/video/vga_memory.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/video/adapter.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

// The graphics controller's registers.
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

inline uint8_t rotate_right(uint8_t value, unsigned count) {
  count &= 7;
  return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

}  // namespace

// Write modes, set/reset, the logical function and the bit mask against the latches.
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

void vga_read_block(VideoState& v, uint32_t linear, uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  if (v.path == MemoryPath::planar && !(v.gc[kGcMode] & 0x08)) {
    // Read mode 0: the read map's plane, byte after byte; the latches hold the last cell read.
    const uint32_t first = linear - v.window_first + v.read_base;
    const uint8_t* plane = &v.vram[v.gc[kReadMap] & 3];
    if ((first & v.plane_mask) + count <= v.plane_mask + 1) {
      const uint8_t* from = plane + (first & v.plane_mask) * 4;  // no wrap: a plain strided copy
      for (uint32_t i = 0; i < count; ++i) bytes[i] = from[4 * i];
    } else {
      for (uint32_t i = 0; i < count; ++i) bytes[i] = plane[((first + i) & v.plane_mask) * 4];
    }
    v.latch = load32(&v.vram[((first + count - 1) & v.plane_mask) * 4]);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) bytes[i] = vga_read(v, linear + i);
}

void vga_write_block(VideoState& v, uint32_t linear, const uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  note_picture_change(machine());
  const uint32_t offset = linear - v.window_first;
  const uint8_t map_mask = v.seq[2] & 15;
  if (v.path == MemoryPath::chain4) {
    // In pieces that end where the address wraps at the end of video memory.
    for (uint32_t done = 0; done < count;) {
      const uint32_t address = (offset + done + v.write_base) & (v.memory_size - 1);
      const uint32_t n = std::min(count - done, v.memory_size - address);
      uint8_t* to = &v.vram[address];
      const uint8_t* from = bytes + done;
      if (v.plain_write && map_mask == 15) {
        std::memcpy(to, from, n);
      } else {
        for (uint32_t i = 0; i < n; ++i) {
          const uint32_t plane = (address + i) & 3;
          if (!(map_mask & (1u << plane))) continue;
          to[i] =
              v.plain_write ? from[i] : static_cast<uint8_t>(planar_write_data(v, from[i]) >> (8 * plane));
        }
      }
      done += n;
    }
    return;
  }
  if (v.path != MemoryPath::planar) return;
  const uint32_t planes = kExpand[map_mask];
  const uint32_t first = offset + v.write_base;
  if (write_mode2_plain(v) && v.gc[8] == 0xFF && map_mask == 15) {
    // Whole bytes of one colour each: nothing of the latches or of the old cell remains.
    for (uint32_t i = 0; i < count; ++i)
      store32(&v.vram[((first + i) & v.plane_mask) * 4], kExpand[bytes[i] & 15]);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* cell = &v.vram[((first + i) & v.plane_mask) * 4];
    store32(cell, (load32(cell) & ~planes) | (planar_cell_data(v, bytes[i]) & planes));
  }
}

void update_banks(MachineState& m) {
  VideoState& v = video_state(m);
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
  VideoState& v = video_state(m);
  const uint8_t* gc = v.gc;
  v.plain_write = plain_write_of(gc);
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

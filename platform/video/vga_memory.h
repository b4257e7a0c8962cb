// SPDX-License-Identifier: MIT
// Processor accesses to video memory through the window at A0000h: the graphics controller's
// write modes, read modes and latches, the sequencer's map mask and chain-4, and the banks.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/machine/machine_state.h"
#include "platform/video/video_state.h"

namespace pc {

// Each of the four low bits becomes a byte of all ones: plane masks and set/reset values.
constexpr uint32_t expand_bits(uint8_t bits) {
  return ((bits & 1) ? 0x000000FFu : 0) | ((bits & 2) ? 0x0000FF00u : 0) | ((bits & 4) ? 0x00FF0000u : 0) |
         ((bits & 8) ? 0xFF000000u : 0);
}

inline constexpr uint32_t kExpand[16] = {
    expand_bits(0),  expand_bits(1),  expand_bits(2),  expand_bits(3),  expand_bits(4),  expand_bits(5),
    expand_bits(6),  expand_bits(7),  expand_bits(8),  expand_bits(9),  expand_bits(10), expand_bits(11),
    expand_bits(12), expand_bits(13), expand_bits(14), expand_bits(15),
};

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Write mode 0 with no set/reset, rotation, function or bit mask: the byte goes to memory as it is.
constexpr bool plain_write_of(const uint8_t* gc) {
  return (gc[5] & 3) == 0 && gc[1] == 0 && (gc[3] & 0x1F) == 0 && gc[8] == 0xFF;
}

// The four plane bytes the graphics controller makes of a processor write (before the map mask),
// and the byte a processor read returns from the latches.
uint32_t planar_write_data(const VideoState& v, uint8_t value);
uint8_t planar_read_result(const VideoState& v);

// These two are the per-access path of the video window, inline for speed.
inline uint8_t vga_read(VideoState& v, uint32_t linear) {
  const uint32_t offset = linear - v.window_first;
  if (v.path == MemoryPath::chain4) {
    const uint32_t address = (offset + v.read_base) & (v.memory_size - 1);
    v.latch = load32(&v.vram[address & ~3u]);
    return v.vram[address];
  }
  if (v.path == MemoryPath::planar) {
    const uint32_t plane_offset = (offset + v.read_base) & v.plane_mask;
    v.latch = load32(&v.vram[plane_offset * 4]);
    if (!(v.gc[5] & 0x08) && !v.gc[4]) return static_cast<uint8_t>(v.latch);
    return planar_read_result(v);
  }
  return 0xFF;
}

// Write mode 2 under the bit mask, with no logical function: the planar line writer's every pixel.
inline bool write_mode2_plain(const VideoState& v) {
  return (v.gc[5] & 3) == 2 && !(v.gc[3] & 0x18);
}

// The four plane bytes a processor write of `value` makes in planar mode (before the map mask).
inline uint32_t planar_cell_data(const VideoState& v, uint8_t value) {
  if (v.plain_write) return value * 0x01010101u;
  if (write_mode2_plain(v)) {
    const uint32_t mask = v.gc[8] * 0x01010101u;
    return (kExpand[value & 15] & mask) | (v.latch & ~mask);
  }
  return planar_write_data(v, value);
}

inline void vga_write(VideoState& v, uint32_t linear, uint8_t value) {
  note_picture_change(machine());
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
    const uint32_t planes = kExpand[map_mask];
    store32(cell, (load32(cell) & ~planes) | (planar_cell_data(v, value) & planes));
  }
}

// `count` processor writes to consecutive window addresses from `linear` (all inside the window),
// leaving memory as that many vga_write calls would (writes do not load the latches), with one
// step of the generation: a program's block move or fill of video memory.
void vga_write_block(VideoState& v, uint32_t linear, const uint8_t* bytes, uint32_t count);
// A run of processor reads from `linear` on, as vga_read makes them one by one.
void vga_read_block(VideoState& v, uint32_t linear, uint8_t* bytes, uint32_t count);

// Recomputes what the access path derives from the registers (memory path, window, banks, the
// plain-write shortcut). Called after every register write that can change them.
void update_memory_path(MachineState& m);

// Bank offsets (in plane bytes for planar modes, in bytes for packed modes) from the bank register
// of the adapter: Tseng style port 3CDh, or Paradise graphics controller register 09h.
void update_banks(MachineState& m);

}  // namespace pc

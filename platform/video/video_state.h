// SPDX-License-Identifier: MIT
// Video adapter state kept in the shared machine: the registers of the sequencer, graphics
// controller, attribute controller, CRT controller and DAC, the bank registers, the current mode,
// and the video memory itself. Plain arrays only: the layout is shared between processes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/machine/machine_state.h"

namespace pc {

// How the current mode organises its pixels.
enum class VideoKind : uint8_t {
  text,       // characters and attributes in ordinary memory at B800h (B000h for mode 7)
  cga4,       // 2 bits a pixel, even/odd lines interleaved at B800h (modes 4 and 5)
  cga2,       // 1 bit a pixel, interleaved at B800h (mode 6)
  planar16,   // four bit planes in video memory (modes 0Dh to 12h and the planar SVGA modes)
  packed256,  // one byte a pixel in video memory (mode 13h with chain-4, the 256-colour SVGA modes)
};

// The organisation of the processor's accesses to the video window, derived from the registers.
enum class MemoryPath : uint8_t { none, planar, chain4 };

inline constexpr uint32_t kVideoMemoryMax = 1u << 20;  // 4 planes of 256 KiB

struct VideoState {
  // The mode as the last mode set made it.
  uint8_t mode = 3;
  VideoKind kind = VideoKind::text;
  uint16_t width = 720, height = 400;  // pixels of the active area (text: columns x cell)
  uint8_t columns = 80, rows = 25;     // character cells
  uint8_t char_height = 16;            // font of the mode
  uint8_t char_width = 9;              // 9 for VGA text, 8 otherwise
  uint16_t refresh_centihz = 7000;     // vertical refresh rate in 1/100 Hz
  uint16_t total_lines = 449;          // frame timing: lines of a frame and of the active area
  uint16_t active_lines = 400;
  uint32_t text_base = 0xB8000;  // linear address of text or CGA memory

  // Video memory size (bytes over all planes) and the mask of a plane offset.
  uint32_t memory_size = kVideoMemoryMax;
  uint32_t plane_mask = (kVideoMemoryMax / 4) - 1;

  // Registers.
  uint8_t misc_output = 0x67;
  uint8_t feature_control = 0;
  uint8_t seq_index = 0;
  uint8_t seq[8] = {};
  uint8_t gc_index = 0;
  uint8_t gc[16] = {};
  uint8_t crtc_index = 0;
  uint8_t crtc[64] = {};
  uint8_t attr_index = 0;     // bits 0-4 the register, bit 5 the palette address source
  uint8_t attr_flipflop = 0;  // 0: the next write to 3C0h is an index, 1: data
  uint8_t attr[21] =
      {};  // 00h-0Fh palette, 10h mode, 11h overscan, 12h plane enable, 13h panning, 14h colour select
  uint8_t dac_mask = 0xFF;
  uint8_t dac_write_index = 0, dac_read_index = 0;
  uint8_t dac_write_step = 0, dac_read_step = 0;  // which component comes next
  uint8_t dac_reading = 0;                        // the last index port written was 3C7h
  uint8_t dac_pending[3] = {};                    // components written for the entry under way
  uint8_t dac[256][3] = {};                       // 6-bit red, green, blue
  uint8_t tseng_bank = 0;                         // port 3CDh
  uint8_t cga_mode_control = 0, cga_colour_select = 0;

  // Derived from the registers for the per-access path (recomputed when they change).
  MemoryPath path = MemoryPath::none;
  uint8_t plain_write = 1;                    // write mode 0, no set/reset, rotate, function or bit mask
  uint32_t window_first = 0, window_end = 0;  // decoded part of A0000h-BFFFFh
  uint32_t read_base = 0, write_base = 0;     // bank offsets added to a window address
  uint32_t latch = 0;                         // the four plane latches, plane 0 in the low byte

  // Input status polling: what the program saw at its last read and when.
  uint64_t status_activity = 0;
  uint8_t status_last = 0;

  // Video memory: byte `offset` of plane `p` is vram[offset * 4 + p], so a packed 256-colour
  // address is the vram index itself and one 32-bit load fetches all four planes.
  alignas(64) uint8_t vram[kVideoMemoryMax];  // no initialiser: see MachineState
};

// The adapter's record in the machine's region.
inline VideoState& video_state(MachineState& m) {
  return layer_state<VideoState>(m.video);
}
inline const VideoState& video_state(const MachineState& m) {
  return layer_state<VideoState>(m.video);
}

}  // namespace pc

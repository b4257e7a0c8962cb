// SPDX-License-Identifier: MIT
// Display memory handed out as host memory where the window maps it byte for byte.
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/video_state.h"

namespace pc {

uint8_t* video_block(FarPtr address, std::size_t length) {
  VideoState& v = video_state(machine());
  if (v.path != MemoryPath::chain4 || !v.plain_write || (v.seq[2] & 15) != 15) return nullptr;
  if (v.read_base != v.write_base) return nullptr;
  if (address.linear < v.window_first || address.linear + length > v.window_end) return nullptr;
  const uint32_t offset = address.linear - v.window_first + v.write_base;
  if (offset + length > v.memory_size) return nullptr;
  return &v.vram[offset];
}

void video_block_written() {
  note_picture_change(machine());
}

}  // namespace pc

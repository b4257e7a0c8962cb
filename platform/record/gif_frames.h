// SPDX-License-Identifier: MIT
// The pieces of an animated GIF89a as the recorder writes them: the header with the looping
// block, and one frame (control block, image with its own colour table, LZW data, trailer).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/renderer.h"

namespace pc {

// A rendered picture as colour indices with its colour table (at most 256 colours).
struct IndexedFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> colours;  // 0xRRGGBB, index order
};

IndexedFrame index_picture(const Picture& picture);

// A hash of what a frame shows, to tell a changed screen from an unchanged one.
uint64_t frame_hash(const Picture& picture);

// "GIF89a", the logical screen without a global colour table, and the block that loops for ever.
std::vector<uint8_t> gif_header(uint16_t width, uint16_t height);

// Offsets into a frame's bytes: the control block's flags and delay.
constexpr size_t kFrameFlagsAt = 3;
constexpr size_t kFrameDelayAt = 4;
// Disposal methods of the control block's flags.
constexpr uint8_t kKeepFrame = 1 << 2;
constexpr uint8_t kClearFrame = 2 << 2;

// One frame at (0, 0) shown for `delay_cs` hundredths of a second, ending with the trailer byte.
// Empty when the encoder fails.
std::vector<uint8_t> gif_frame(const IndexedFrame& frame, uint16_t delay_cs);

}  // namespace pc

// SPDX-License-Identifier: MIT
// The player's records that the picture readers draw into and fill: the off-screen bitmap and the
// colour cycling ranges.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace animplay {

// One colour cycling range, as the animation file and the ILBM "CRNG" chunk store it.
struct CycleRange {
  uint16_t counter = 0;  // step accumulator while cycling
  uint16_t rate = 0;     // 16384 is one step per cycling tick
  uint16_t flags = 0;    // bit 1: colours move downwards
  uint8_t low = 0;
  uint8_t high = 0;
};
inline constexpr int kCycleRangeCount = 16;
inline constexpr uint16_t kCycleReverse = 0x0002;

// A 320x200 bitmap of one byte per pixel in DOS memory: row r lies at segments[0]:row_table[r].
struct ScreenBitmap {
  uint16_t kind = 2;
  uint16_t bytes_per_row = 320;
  uint16_t left = 0, top = 0;
  uint16_t width = 320, height = 200;
  uint16_t depth = 1;
  const uint16_t* row_table = nullptr;
  uint16_t segments[8] = {};
};

// The far address of a bitmap row.
inline pc::FarPtr bitmap_row(const ScreenBitmap& bitmap, uint16_t row) {
  return pc::MK_FP(bitmap.segments[0], bitmap.row_table[row]);
}

}  // namespace animplay

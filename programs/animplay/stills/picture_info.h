// SPDX-License-Identifier: MIT
// What the picture readers are asked for and report about a still picture.
#pragma once

#include <cstdint>

#include "programs/animplay/records.h"

namespace animplay {

inline constexpr uint16_t kPictureGrabRead = 0x0001;
inline constexpr uint16_t kPictureColoursRead = 0x0004;
inline constexpr uint16_t kPictureHeaderOnly = 0x0010;

struct PictureInfo {
  uint16_t flags = 0;
  ScreenBitmap* destination = nullptr;
  uint16_t width = 0, height = 0;
  uint16_t planes = 0;  // bit planes (ILBM, PBM) or bits per pixel (PCX)
  uint8_t x_aspect = 0, y_aspect = 0;
  uint16_t page_width = 0, page_height = 0;
  uint8_t masking = 0;
  ScreenBitmap* mask_destination = nullptr;
  uint8_t fill_colour = 15;
  int16_t x = 0, y = 0;
  int16_t hot_spot_x = 0, hot_spot_y = 0;
  CycleRange* cycle_ranges = nullptr;
  uint16_t cycle_range_room = 0;
  uint8_t* page_settings = nullptr;  // room for a 110-byte "DPPS" chunk
};

// Called with the picture's size before it is drawn; a non-zero answer fails the read.
using SizeHook = int (*)(PictureInfo& info, uint16_t width, uint16_t height);

}  // namespace animplay

// SPDX-License-Identifier: MIT
// ILBM (bit planes) and PBM (a byte per pixel) pictures: the "FORM" handler given to the IFF
// reader, with the bitmap header, colour map, colour cycling ranges, hot spot and byte-run bodies.
#pragma once

#include <cstdint>

#include "programs/animplay/stills/iff_reader.h"
#include "programs/animplay/stills/picture_info.h"

namespace animplay {

// "BMHD", with its fields converted from big-endian.
struct BitmapHeader {
  uint16_t width = 0, height = 0;
  int16_t x = 0, y = 0;
  uint8_t planes = 0;
  uint8_t masking = 0;      // 1: a mask plane follows the planes of each row
  uint8_t compression = 0;  // 0 none, 1 byte runs
  uint8_t pad = 0;
  uint16_t transparent_colour = 0;
  uint8_t x_aspect = 0, y_aspect = 0;
  uint16_t page_width = 0, page_height = 0;
};

inline constexpr int kBodyBufferBytes = 1600;

// Reads an ILBM or PBM picture into info.destination: iff_done on success, else the status.
// Its colours go to `palette` (entries past the file's colour map keep their values) and its
// "CRNG" ranges to info.cycle_ranges.
int32_t read_picture(uint16_t handle, PictureInfo& info, uint8_t* palette, SizeHook size_hook);

// The "FORM" handler, and the handler of the groups a picture file may not start with.
int32_t picture_form_handler(IffGroup& file);
int32_t refuse_group(IffGroup& group);

// A "CRNG" rate in steps of 1/16384 per cycling tick.
uint16_t convert_crng_rate(uint16_t stored);

// One "CMAP" colour as a palette entry (blue, green, red, 0 in memory order).
uint32_t convert_map_colour(uint8_t red, uint8_t green, uint8_t blue, int index);

}  // namespace animplay

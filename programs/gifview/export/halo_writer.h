// SPDX-License-Identifier: MIT
// The Dr. Halo writers: the palette file both start with, the picture file of four run-length
// planes in 512-byte records, and the cut of rows at one byte per pixel.
#pragma once

#include <cstdint>

#include "programs/gifview/export/save_block.h"
#include "programs/gifview/export/save_commands.h"

namespace gifview {

// The plane encoder of the picture file, over the working buffer.
struct HaloPlanePacker {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  uint32_t fill = 0;
  ByteSink sink;
  uint32_t record_used = 0;  // bytes of the current 512-byte record, an open run's count byte not counted
  int32_t literal_at = -1;   // the reserved count byte of the open literal run
  uint8_t literal_count = 0;
};

// Encodes one plane of `count` bytes; `after` is the byte that follows the plane in video memory.
SaveResult halo_pack_plane(HaloPlanePacker& p, const uint8_t* plane, uint32_t count, uint8_t after);
SaveResult halo_end_record(HaloPlanePacker& p, uint32_t room, bool force);

// One cut row into `out`: the length word, the runs and the closing 00h; the bytes put there.
uint32_t halo_pack_cut_row(const uint8_t* pixels, uint32_t count, uint8_t* out);
// The most bytes halo_pack_cut_row can need for a row of `count` pixels.
uint32_t halo_cut_row_room(uint32_t count);

// The 512-byte palette file's first 136 bytes.
void halo_palette_header(uint8_t out[136]);

SaveResult write_halo_palette(const char* name);
SaveResult write_halo_pic(char* name, bool full_size);
SaveResult write_halo_cut(char* name, bool full_size);

}  // namespace gifview

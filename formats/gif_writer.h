// SPDX-License-Identifier: MIT
// The fixed parts of a GIF87a file as the writer lays it out: screen descriptor, image
// descriptor with the minimum code size, and the order of interlaced rows.
#pragma once

#include <cstdint>

#include "formats/lzw_encode.h"

namespace formats {

// The number of low zero bits of a power of two (its base-2 logarithm).
uint16_t colour_bits(uint16_t colours);

// "GIF87a", the logical screen size, flags 90h + bits - 1, background 0, aspect 0.
void gif_screen_descriptor(uint8_t out[13], uint16_t width, uint16_t height, uint16_t bits);
// The 9 descriptor bytes at (0, 0) without a local table, then the minimum code size (bits, at
// least 2).
void gif_image_descriptor(uint8_t out[10], uint16_t width, uint16_t height, uint16_t bits, bool interlaced);
uint16_t gif_min_code_size(uint16_t bits);

// The picture row written `index`-th (0-based) in output order; interlaced in four passes.
uint16_t gif_output_row(uint16_t index, uint16_t height, bool interlaced);

// The picture's rows for the writer, asked for in output order. `row` gives the pixels of picture
// row `r` (valid until the next call), or null to stop with -3; `row_done` (optional) follows
// the progress.
struct GifRows {
  const uint8_t* (*row)(void* context, uint16_t r) = nullptr;
  void (*row_done)(void* context, uint16_t rows_done) = nullptr;
  void* context = nullptr;
};

struct GifPicture {
  uint16_t width = 0, height = 0;
  uint16_t bits = 0;                      // colour table of 2^bits entries
  const uint8_t* colour_table = nullptr;  // 3 bytes an entry, 2^bits entries
  bool interlaced = false;
};

// The one way the GIF writer's encoder is driven: the image data after the minimum code size
// byte, from the first clear code to the trailer, rows taken in output order. The encoder's
// tables, buffer and output must be set; 0 or -3.
int encode_gif_rows(LzwEncoder& e, uint16_t width, uint16_t height, uint16_t min_code_size, bool interlaced,
                    const GifRows& rows);

// A whole one-image GIF87a file through the encoder's output: the screen descriptor, the colour
// table with the image separator, the image descriptor, then encode_gif_rows. 0 or -3.
int write_gif_file(LzwEncoder& e, const GifPicture& picture, const GifRows& rows);

}  // namespace formats

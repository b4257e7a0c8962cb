// SPDX-License-Identifier: MIT
// The fixed parts of a GIF87a file as the writer lays it out: screen descriptor, image
// descriptor with the minimum code size, and the order of interlaced rows.
#pragma once

#include <cstdint>

namespace gifview {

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

}  // namespace gifview

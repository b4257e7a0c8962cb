// SPDX-License-Identifier: MIT
#include "gifview/export/gif_writer_core.h"

#include <cstring>

namespace gifview {

namespace {

void put_word(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

constexpr uint8_t kPassStart[4] = {0, 4, 2, 1};
constexpr uint8_t kPassStep[4] = {8, 8, 4, 2};

}  // namespace

uint16_t colour_bits(uint16_t colours) {
  uint16_t bits = 0;
  while (colours > 1 && !(colours & 1)) {
    colours >>= 1;
    ++bits;
  }
  return bits;
}

uint16_t gif_min_code_size(uint16_t bits) {
  return bits < 2 ? 2 : bits;
}

void gif_screen_descriptor(uint8_t out[13], uint16_t width, uint16_t height, uint16_t bits) {
  std::memcpy(out, "GIF87a", 6);
  put_word(out + 6, width);
  put_word(out + 8, height);
  out[10] = static_cast<uint8_t>(0x90 + (bits - 1));
  out[11] = 0;
  out[12] = 0;
}

void gif_image_descriptor(uint8_t out[10], uint16_t width, uint16_t height, uint16_t bits, bool interlaced) {
  put_word(out, 0);
  put_word(out + 2, 0);
  put_word(out + 4, width);
  put_word(out + 6, height);
  out[8] = static_cast<uint8_t>((bits - 1) | (interlaced ? 0x40 : 0));
  out[9] = static_cast<uint8_t>(gif_min_code_size(bits));
}

uint16_t gif_output_row(uint16_t index, uint16_t height, bool interlaced) {
  if (!interlaced) return index;
  for (int pass = 0; pass < 4; ++pass) {
    const uint32_t rows =
        height > kPassStart[pass] ? (height - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass] : 0;
    if (index < rows) return static_cast<uint16_t>(kPassStart[pass] + index * kPassStep[pass]);
    index = static_cast<uint16_t>(index - rows);
  }
  return height;
}

}  // namespace gifview

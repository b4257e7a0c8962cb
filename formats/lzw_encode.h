// SPDX-License-Identifier: MIT
// The LZW encoder of the GIF writer: a dictionary of the strings seen so far in a hash table,
// codes packed into 254-byte data sub-blocks in a working buffer that is written out only between
// sub-blocks.
#pragma once

#include <cstdint>

namespace formats {

// The code tables, one block of 20 500 bytes: the strings of the table by their prefix code and
// last pixel, found by hashing and then in the next slots; at most 3 838 of the 5 120 slots are
// ever taken.
constexpr uint32_t kStringSlots = 5120;
constexpr uint32_t kNoString = 0xFFFFFFFF;  // an empty slot: no string can be spelled so
struct LzwTables {
  uint32_t strings[kStringSlots];  // (prefix << 8 | pixel) << 12 | code
  uint8_t spare[20];
};
static_assert(sizeof(LzwTables) == 20500);

// Writes `count` bytes to the output file; false on a failed write.
using GifOutput = bool (*)(void* context, const uint8_t* bytes, uint32_t count);

struct LzwEncoder {
  LzwTables* tables = nullptr;
  uint16_t min_code_size = 0;
  uint16_t clear_code = 0, end_code = 0;
  uint16_t next_code = 0;
  uint16_t code_width = 0, code_limit = 0;
  uint16_t write_width = 0;
  uint16_t prefix = 0;
  bool have_prefix = false;
  uint32_t accumulator = 0;
  uint16_t pending_bits = 0;
  uint16_t block_left = 0;
  uint32_t length_byte = 0;  // position of the current sub-block's length byte

  // The working buffer: written out once it holds `buffer_size` bytes at a sub-block boundary;
  // it must have room for 300 bytes more.
  uint8_t* buffer = nullptr;
  uint32_t buffer_size = 0;
  uint32_t fill = 0;
  GifOutput output = nullptr;
  void* output_context = nullptr;
};

void lzw_reset(LzwEncoder& e, uint16_t m);
int lzw_put_code(LzwEncoder& e, uint16_t code);
int flush_gif_buffer(LzwEncoder& e, bool force);

// The image data after its minimum code size byte: start, the pixels row by row, then the end
// of the data (end code, the last sub-block, the 00h terminator and the 3Bh trailer), flushed.
// Each returns 0, or -3 when a write failed.
int lzw_start(LzwEncoder& e, uint16_t m);
int lzw_put_pixels(LzwEncoder& e, const uint8_t* pixels, uint32_t count);
int lzw_finish(LzwEncoder& e);

}  // namespace formats

// SPDX-License-Identifier: MIT
// The LZW decoder of GIF image data: codes from the data sub-blocks, strings unwound onto a stack,
// pixels gathered into whole lines that go to a line writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gifview {

// The decoder's work block, one per picture.
struct LzwWork {
  uint8_t pixel_stack[4096];  // one code's string, last pixel first
  uint8_t suffix[4096];       // last pixel of each code's string
  uint16_t prefix[4096];      // code of each string without its last pixel
  uint8_t line_buffer[1116];  // the line being built, for images up to this wide
};
static_assert(sizeof(LzwWork) == 17500);

// Where decoded lines go. `begin` prepares the first row; `put_line` takes one line of
// `line_width` pixels in file order. `visible_width` is what decode_image hands back.
struct LineWriter {
  void (*begin)(void* context) = nullptr;
  void (*put_line)(void* context, const uint8_t* pixels) = nullptr;
  void* context = nullptr;
  int visible_width = 0;
};

struct DecoderState {
  uint16_t code_size = 0;
  uint16_t clear_code = 0, end_code = 0;
  uint16_t next_free = 0;
  uint16_t code_limit = 0, code_mask = 0;
  uint16_t old_code = 0;
  uint8_t first_char = 0;
  uint32_t bit_byte = 0;
  uint16_t bits_left = 0;
  uint16_t block_left = 0;
  uint16_t pixels_left = 0;
  uint16_t min_code_size = 0;
};

// Each code's string, its pixels already mapped, in pieces of eight: the last piece holds the
// string's last ((length - 1) % 8) + 1 pixels, and `before` is the code of the rest (whole pieces).
// A string is written from its last piece back, one table step for every eight pixels.
struct LzwStrings {
  uint64_t piece[4096];
  uint16_t before[4096];
  uint16_t length_less_one[4096];
};

// Strings are written where the line goes on, past its end if they are longer: room for the widest
// line and the longest string after it. Each complete line is then copied to the caller's line,
// which so keeps the last line handed over (the tail of a partial last line shows it).
inline constexpr std::size_t kLzwScratchBytes = 65535 + 4096 + 8;

// Decoding errors besides a bad code (which is the code with bit 15 set).
inline constexpr int kBadCodeSize = -6;
inline constexpr int kReadFailure = -7;

// Decodes one image's data (the reader stands at its minimum code size byte) into lines of
// pic.line_width pixels, handed over in `line` (at least that wide), each mapped through
// pic.pixel_map. Returns the writer's visible width, or a value below -5 on a decoding error.
// The work block stays the picture's allocation in the program's heap and holds the line for the
// usual widths; the string table itself is kept in pieces of eight mapped pixels in the decoder's
// own memory, so that a string is written eight pixels a step.
int decode_image(LzwWork& work, uint8_t* line, LineWriter& writer);

}  // namespace gifview

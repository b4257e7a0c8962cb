// SPDX-License-Identifier: MIT
// The LZW decoder of GIF image data: codes from the data sub-blocks, each code's string written
// eight pixels a step, pixels gathered into whole lines that go to a line writer.
#pragma once

#include <cstdint>

namespace formats {

// The file's bytes as the decoder takes them: `left` bytes from `next` on stand in the caller's
// read buffer. `refill` (optional) loads the buffer again when it is empty and sets next and
// left; it returns false when no byte came, with `failed` set when that was a read error rather
// than the end of the data. When the decoder returns, `next` stands just after the byte that
// held the last code's bits.
struct LzwInput {
  const uint8_t* next = nullptr;
  uint16_t left = 0;
  bool (*refill)(void* context, LzwInput& input) = nullptr;
  void* context = nullptr;
  bool failed = false;
};

// Where decoded lines go. `begin` prepares the first row; `put_line` takes one line of
// `line_width` pixels in file order. `visible_width` is what decode_image hands back.
struct LineWriter {
  void (*begin)(void* context) = nullptr;
  void (*put_line)(void* context, const uint8_t* pixels) = nullptr;
  void* context = nullptr;
  int visible_width = 0;
};

// One image: its pixels per line, and the pixel value of each root code (256 entries).
struct LzwImage {
  uint16_t line_width = 0;
  const uint8_t* pixel_map = nullptr;
};

// The decoder's memory, the caller's: one decode at a time in each (nothing in it lasts from one
// image to the next, and nothing is read before the decode writes it, so it needs no clearing).
// Each code's string, its pixels already mapped, in pieces of eight: the last piece holds the
// string's last ((length - 1) % 8) + 1 pixels, and `before` is the code of the rest (whole
// pieces); a string is written from its last piece back, one table step for every eight pixels.
// Strings are written in `scratch` where the line goes on, past its end if they are longer: room
// for the widest line and the longest string after it. Kept by the caller from image to image,
// it costs the decode no allocation.
struct LzwDecodeTables {
  static constexpr uint16_t kCodes = 4096;
  uint64_t piece[kCodes];
  uint16_t before[kCodes];
  uint16_t length_less_one[kCodes];
  uint8_t scratch[65535 + kCodes + 8];
};

// Decoding errors besides a bad code (which is the code with bit 15 set).
inline constexpr int kBadCodeSize = -6;
inline constexpr int kReadFailure = -7;

// Decodes one image's data, from its minimum code size byte, into lines of image.line_width
// pixels, each mapped through image.pixel_map and handed over in `line` (at least that wide).
// Returns the writer's visible width, or a value below -5 on a decoding error.
// Decodes with tables of their own may run at once (one from another's writer or refill, or on
// threads of their own).
int decode_image(LzwInput& input, const LzwImage& image, uint8_t* line, LineWriter& writer,
                 LzwDecodeTables& tables);

}  // namespace formats

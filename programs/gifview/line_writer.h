// SPDX-License-Identifier: MIT
// Placing decoded lines: byte per pixel through the banked 256-colour window or into the
// off-screen buffer, and four planes at once through write mode 2 on a 16-colour screen.
#pragma once

#include <cstdint>

#include "programs/gifview/gif_reader.h"

namespace gifview {

// Where one image goes and how far its rows have come.
struct PlacedImage {
  bool planar = false;         // 16-colour screen
  bool to_buffer = false;      // the off-screen buffer instead of the screen
  bool double_pixels = false;  // each pixel twice side by side
  bool double_rows = false;    // each row twice (16-colour double size)
  uint32_t start = 0;          // first pixel: linear address, or plane byte offset when planar
  uint32_t pitch = 0;          // bytes from one row to the next
  uint8_t start_bit = 0x80;    // planar: the first pixel's bit
  uint16_t visible = 0;        // pixels of each line that are written (before doubling)
  uint16_t rows = 0;           // output rows that may be written
  uint32_t limit = 0;          // addresses from here on are not written
  uint32_t buffer_linear = 0;  // the buffer's first byte

  // Row order: interlace pass and the next picture row.
  uint16_t image_rows = 0;
  bool interlaced = false;
  uint8_t pass = 0;
  uint16_t next_row = 0;
  int bank = -1;  // the bank selected for the 256-colour window, -1 none yet
};

// A line writer over `image` for decode_image.
LineWriter make_line_writer(PlacedImage& image);

// Puts `count` pixels at plane byte `offset`, starting with `bit`, through write mode 2 (the
// graphics controller must be in write mode 2 with the bit mask register selected).
void write_planar_pixels(uint32_t offset, uint8_t bit, const uint8_t* pixels, uint32_t count, uint32_t limit);
// Puts `count` bytes at linear address `address` of the 256-colour screen, bank by bank.
void write_banked_bytes(uint32_t address, const uint8_t* bytes, uint32_t count, int& bank, int bank_use,
                        uint32_t limit);

// Write mode 2 with the bit mask selected, and back to write mode 0 with all bits.
void begin_planar_writes();
void end_planar_writes();

}  // namespace gifview

// SPDX-License-Identifier: MIT
// The memory of a save: the block of DOS memory that holds screen data and the working buffer
// from the program's own heap that collects packed output.
#pragma once

#include <cstdint>

#include "formats/byte_sink.h"

namespace gifview {

struct SaveMemory {
  // The save block: one linear stretch of DOS memory, 0 while none is held.
  uint16_t block = 0;
  int16_t block_lines = 0;  // picture lines of `width` bytes the block holds
  // The lines the block holds now; wider than the line count, since a screen's last chunk reaches
  // line 65534 and a 16-bit line number would wrap before it.
  int32_t block_first = 0, block_last = 0;
  uint32_t block_bytes = 0;

  // The width and height this save works with: the picture's, or the Dr. Halo writers' limits.
  uint16_t width = 0, height = 0;

  // The working buffer, from the near heap.
  uint8_t* file_buffer = nullptr;
  uint16_t file_buffer_size = 0;
};

// Lines a writer reads the screen into, as wide as a picture can be.
struct WriterLines {
  uint8_t doubled_line[2 * 65536];    // a decoded line twice as wide, each pixel repeated
  uint8_t line_planes[4][65536 / 8];  // a line of all four planes
  uint8_t pcx_line[65536 / 8];        // one plane of a PCX line
  uint8_t masked_line[65536];         // a GIF line with the colours masked
  uint8_t halo_planes[480 * 80];      // a Dr. Halo plane
  uint8_t pictor_row[32768];          // a PC Paint row
};

// Where packed bytes go: the output file, or a test's buffer.
using formats::ByteSink;
// The sink of an open DOS file; `handle` must outlive it.
ByteSink file_sink(uint16_t& handle);

// The host view of the save block from byte `offset`, `length` bytes long.
uint8_t* save_block_bytes_at(uint32_t offset, uint32_t length);

void release_save_block();
void free_working_buffer();

}  // namespace gifview

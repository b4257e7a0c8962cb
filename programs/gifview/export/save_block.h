// SPDX-License-Identifier: MIT
// The memory of a save: the block of DOS memory that holds screen data and the working buffer
// from the program's own heap that collects packed output.
#pragma once

#include <cstdint>

#include "formats/byte_sink.h"

namespace gifview {

// The save block: one linear stretch of DOS memory, 0 while none is held.
extern uint16_t save_block;
extern int16_t save_block_lines;  // picture lines of save_width bytes the block holds
// The lines the block holds now; wider than the line count, since a screen's last chunk reaches
// line 65534 and a 16-bit line number would wrap before it.
extern int32_t save_block_first, save_block_last;
extern uint32_t save_block_bytes;

// The width and height this save works with: the picture's, or the Dr. Halo writers' limits.
extern uint16_t save_width, save_height;

// The working buffer, from the near heap.
extern uint8_t* file_buffer;
extern uint16_t file_buffer_size;

// Where packed bytes go: the output file, or a test's buffer.
using formats::ByteSink;
// The sink of an open DOS file; `handle` must outlive it.
ByteSink file_sink(uint16_t& handle);

// The host view of the save block from byte `offset`, `length` bytes long.
uint8_t* save_block_bytes_at(uint32_t offset, uint32_t length);

void release_save_block();
void free_working_buffer();

}  // namespace gifview

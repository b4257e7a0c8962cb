// SPDX-License-Identifier: MIT
// The read-ahead buffer of the picture readers: one DOS memory block of 512 to 16384 bytes, taken
// only when 4 KiB are still free beside it; without one, reads go straight to DOS.
#pragma once

#include <cstdint>

#include "programs/animplay/stills/far_memory.h"

namespace animplay {

struct ReadBuffer {
  FarBlock block;      // none: reads go straight to DOS
  uint16_t fill = 0;   // bytes held
  uint16_t index = 0;  // next byte to give
  bool write_mode = false;
};

void buffer_start();
void buffer_end();

// Reads n bytes into host memory: n on success, 0 at the end of the file, -1 on a read error; a
// read straight from DOS gives the count DOS read.
int32_t buffered_read(uint16_t handle, uint8_t* destination, uint16_t n);
// The next byte, or -1 when none could be read.
int buffered_read_byte(uint16_t handle);
// Fills an empty buffer with up to n bytes.
void prime(uint16_t handle, uint16_t n);
// Seeks like DOS (origin 0 start, 1 current, 2 end); false when DOS refused.
bool buffered_seek(uint16_t handle, int32_t offset, uint8_t origin);

// One read from DOS: the count read, or -1 on a failure (a DOS error or one the player's
// critical-error handler kept).
int32_t read_from_dos(uint16_t handle, uint8_t* destination, uint16_t n);

}  // namespace animplay

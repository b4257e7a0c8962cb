// SPDX-License-Identifier: MIT
#include "programs/animplay/stills/read_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_api.h"
#include "programs/animplay/player_run.h"

namespace animplay {

namespace {

constexpr uint16_t kBufferSizes[] = {16384, 8192, 4096, 2048, 1024, 512};

bool refill(uint16_t handle, uint16_t count, int32_t& result) {
  ReadBuffer& read_buffer = player().read_buffer;
  read_buffer.index = 0;
  read_buffer.fill = 0;
  result = read_from_dos(handle, read_buffer.block.bytes, count);
  if (result <= 0) return false;
  read_buffer.fill = static_cast<uint16_t>(result);
  return true;
}

}  // namespace

int32_t read_from_dos(uint16_t handle, uint8_t* destination, uint16_t n) {
  uint16_t done = 0;
  if (pc::dos_read(handle, destination, n, done) != pc::kDosOk) return -1;
  return done;
}

void buffer_start() {
  ReadBuffer& read_buffer = player().read_buffer;
  if (read_buffer.block.segment == 0) {
    for (const uint16_t size : kBufferSizes) {
      if (!far_allocate(read_buffer.block, size)) continue;
      // Keep the buffer only when the rest of the program can still have some memory beside it.
      FarBlock spare;
      if (far_allocate(spare, 4096)) {
        far_free(spare);
        break;
      }
      far_free(read_buffer.block);
    }
  }
  read_buffer.fill = 0;
  read_buffer.index = 0;
}

void buffer_end() {
  ReadBuffer& read_buffer = player().read_buffer;
  far_free(read_buffer.block);
  read_buffer.fill = 0;
  read_buffer.index = 0;
}

int32_t buffered_read(uint16_t handle, uint8_t* destination, uint16_t n) {
  ReadBuffer& read_buffer = player().read_buffer;
  ReadBuffer& b = read_buffer;
  const uint32_t size = b.block.size;
  if (b.block.segment == 0 || (b.index >= b.fill && n >= size)) return read_from_dos(handle, destination, n);
  uint16_t copied = 0;
  while (copied < n) {
    if (b.index >= b.fill) {
      int32_t result = 0;
      if (!refill(handle, static_cast<uint16_t>(size), result)) return result;
    }
    const uint16_t piece = std::min<uint16_t>(static_cast<uint16_t>(n - copied), b.fill - b.index);
    std::memcpy(destination + copied, b.block.bytes + b.index, piece);
    b.index = static_cast<uint16_t>(b.index + piece);
    copied = static_cast<uint16_t>(copied + piece);
  }
  return n;
}

int buffered_read_byte(uint16_t handle) {
  ReadBuffer& read_buffer = player().read_buffer;
  ReadBuffer& b = read_buffer;
  if (b.index < b.fill) return b.block.bytes[b.index++];
  uint8_t byte = 0;
  return buffered_read(handle, &byte, 1) == 1 ? byte : -1;
}

void prime(uint16_t handle, uint16_t n) {
  ReadBuffer& read_buffer = player().read_buffer;
  ReadBuffer& b = read_buffer;
  if (b.block.segment == 0 || b.index < b.fill) return;
  int32_t result = 0;
  refill(handle, std::min<uint16_t>(n, static_cast<uint16_t>(b.block.size)), result);
}

bool buffered_seek(uint16_t handle, int32_t offset, uint8_t origin) {
  ReadBuffer& read_buffer = player().read_buffer;
  ReadBuffer& b = read_buffer;
  const int32_t unread = b.fill - b.index;
  if (origin == pc::kSeekCurrent && offset >= 0 && offset <= unread) {
    b.index = static_cast<uint16_t>(b.index + offset);
    return true;
  }
  // The file stands past the unread bytes; a relative seek counts from where the reader is.
  if (origin == pc::kSeekCurrent) offset -= unread;
  b.fill = 0;
  b.index = 0;
  uint32_t position = 0;
  return pc::dos_seek(handle, offset, origin, position) == pc::kDosOk;
}

}  // namespace animplay

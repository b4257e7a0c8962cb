// SPDX-License-Identifier: MIT
// Blocks of DOS memory for the readers' buffers, reached through host pointers.
#pragma once

#include <cstdint>

namespace animplay {

struct FarBlock {
  uint16_t segment = 0;  // 0: not allocated
  uint32_t size = 0;
  uint8_t* bytes = nullptr;
};

// Allocates `size` bytes (at most 65520); false when DOS has no block that large.
bool far_allocate(FarBlock& block, uint32_t size);
void far_free(FarBlock& block);

}  // namespace animplay

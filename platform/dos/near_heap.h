// SPDX-License-Identifier: MIT
// The program's near heap: first fit over blocks in its own data group in machine memory. Each
// block has a four-byte header (its size with the header, and a mark telling used from free).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// Starts an empty heap of `size` bytes at `linear` (this process's program).
void near_heap_init(uint32_t linear, uint32_t size);

}  // namespace pc

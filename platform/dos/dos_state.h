// SPDX-License-Identifier: MIT
// DOS state kept in the shared machine: drives, current directories, the memory arena.
#pragma once

#include <cstdint>

namespace pc {

struct DosState {
  uint8_t placeholder = 0;
};

}  // namespace pc

// SPDX-License-Identifier: MIT
// Video adapter state kept in the shared machine.
#pragma once

#include <cstdint>

namespace pc {

struct VideoState {
  uint8_t mode = 3;
  uint32_t generation = 0;  // bumped by every change that can alter the picture
};

}  // namespace pc

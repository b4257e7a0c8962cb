// SPDX-License-Identifier: MIT
// State of the timer, interrupt controller, printer, mouse and speaker in the shared machine.
#pragma once

#include <cstdint>

namespace pc {

struct DevicesState {
  uint8_t placeholder = 0;
};

}  // namespace pc

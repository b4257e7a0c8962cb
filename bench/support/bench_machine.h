// SPDX-License-Identifier: MIT
// A machine made in the benchmark's own process: headless, virtual time, the screen in a video mode
// set through the BIOS; released when it goes.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace bh_bench {

struct MachineInMode {
  explicit MachineInMode(uint8_t mode) {
    pc::MachineOptions options = pc::headless_options();
    if (pc::make_headless_machine(options)) std::abort();
    pc::Registers r;
    r.ax = mode;
    pc::int86(0x10, r);
  }
  ~MachineInMode() { pc::release_machine(); }
  MachineInMode(const MachineInMode&) = delete;
  MachineInMode& operator=(const MachineInMode&) = delete;
};

}  // namespace bh_bench

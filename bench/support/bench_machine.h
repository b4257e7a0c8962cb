// SPDX-License-Identifier: MIT
// A machine made in the benchmark's own process: headless, virtual time, the screen in a video mode
// set through the BIOS; released when it goes.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace bh_bench {

struct MachineInMode {
  explicit MachineInMode(uint8_t mode) {
    pc::MachineOptions options;
    options.display = pc::DisplayKind::none;
    options.clock = pc::ClockMode::virtual_time;
    if (pc::create_machine(options)) std::abort();
    pc::connect_machine();
    pc::Registers r;
    r.ax = mode;
    pc::int86(0x10, r);
  }
  ~MachineInMode() { pc::release_machine(); }
  MachineInMode(const MachineInMode&) = delete;
  MachineInMode& operator=(const MachineInMode&) = delete;
};

}  // namespace bh_bench

// SPDX-License-Identifier: MIT
// The machine a fuzz target runs its input on: made in the fuzzer's own process, headless and in
// virtual time, with drive C: on a folder of the target's.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/machine/connect.h"
#include "platform/machine/machine.h"

namespace fuzz_support {

// Makes the machine and connects this process to it; a target without it cannot run at all.
inline void make_machine_on(const std::string& drive_c) {
  pc::MachineOptions options;
  options.display = pc::DisplayKind::none;
  options.clock = pc::ClockMode::virtual_time;
  options.drives = {{'C', drive_c}};
  if (pc::create_machine(options).has_value()) std::abort();
  pc::connect_machine();
}

}  // namespace fuzz_support

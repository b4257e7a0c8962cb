// SPDX-License-Identifier: MIT
// The machine a fuzz target runs its input on: made in the fuzzer's own process, headless and in
// virtual time, with drive C: on a folder of the target's.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/machine/connect.h"
#include "platform/machine/machine.h"

namespace fuzz_support {

// Makes the machine and connects this process to it; a target without it cannot run at all.
inline void make_machine_on(const std::string& drive_c) {
  pc::MachineOptions options = pc::headless_options();
  options.drives = {{'C', drive_c}};
  if (pc::make_headless_machine(options)) std::abort();
}

}  // namespace fuzz_support

// SPDX-License-Identifier: MIT
// A device of the machine as power_on.cpp walks them: its name, its power-on state in the fresh
// region (reset), its ports and services in this process (connect) and what it gives back before
// the machine goes (close). Each layer above the core declares its devices' descriptors in its own
// header; the core knows none of them.
#pragma once

#include "platform/machine/machine_state.h"

namespace pc {

struct Device {
  const char* name;
  void (*reset)(MachineState& m, const MachineOptions& options);  // null: nothing to set
  void (*connect)();                                              // null: nothing to connect
  void (*close)();                                                // null: nothing held
};

// The machine core's own: the system services (int 15h).
extern const Device kSystemServices;

}  // namespace pc

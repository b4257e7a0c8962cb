// SPDX-License-Identifier: MIT
// Creating and reaching the machine of this process.
#pragma once

#include <optional>
#include <string>

#include "platform/machine/machine_state.h"
#include "platform/machine/options.h"
#include "platform/machine/process_state.h"

namespace pc {

namespace detail {
[[noreturn]] void no_machine();
}  // namespace detail

// Every machine call goes through here: kept inline, with the missing machine out of line.
inline MachineState& machine() {
  MachineState* m = process().machine;
  if (m == nullptr) [[unlikely]]
    detail::no_machine();
  return *m;
}
bool machine_attached();

// Makes a new machine from the options: the region, then the power-on state of every device
// (platform/power_on.cpp). Returns an error text.
std::optional<std::string> create_machine(const MachineOptions& options);

// The machine core's part of that: the region with its clock and host files, every layer's state
// still as the fresh region has it (zero).
std::optional<std::string> create_machine_region(const MachineOptions& options);

// Connects every layer's ports and services (the io bus tables of this process); in
// platform/power_on.cpp.
void connect_machine();

// Once the machine has stopped, before it goes: each device gives back what it holds (the
// recording is finished, every frame looked at written down); in platform/power_on.cpp.
void close_machine();

// Zeroes `length` bytes of the machine at `p`. Its whole pages go back to the system (they read as
// zero and cost nothing until written again), so clearing a large video memory touches no page;
// what is not in the region is simply cleared.
void zero_machine_memory(void* p, std::size_t length);

// Closes the machine's host files and releases the region.
void release_machine();

}  // namespace pc

// SPDX-License-Identifier: MIT
// Creating, joining and reaching the shared machine of this process.
#pragma once

#include <optional>
#include <string>

#include "platform/machine/machine_state.h"
#include "platform/machine/options.h"
#include "platform/machine/process_state.h"

namespace pc {

// The environment variable that hands the machine's memfd to child programs.
inline constexpr const char* kMachineFdVariable = "PC_MACHINE_FD";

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

// Makes a new machine from the options (the first process of a session): the region, then the
// power-on state of every layer (platform/power_on.cpp). Returns an error text.
std::optional<std::string> create_machine(const MachineOptions& options);

// The machine core's part of that: the shared region with its clock and host files, every layer's
// state still as the fresh region has it (zero).
std::optional<std::string> create_machine_region(const MachineOptions& options);

// Joins the machine named by PC_MACHINE_FD; false when there is none.
bool attach_inherited_machine();

int machine_fd();

// Connects every layer's ports and services in this process (each process has its own tables);
// in platform/power_on.cpp.
void connect_machine();

// Zeroes `length` bytes of the shared machine at `p`. Its whole pages go back to the region (they
// read as zero and cost nothing until written again), so clearing a large video memory touches no
// page; what is not in the region is simply cleared.
void zero_machine_memory(void* p, std::size_t length);

// Detaches and, in the process that created it, releases the region.
void release_machine();

}  // namespace pc

// SPDX-License-Identifier: MIT
// Creating, joining and reaching the shared machine of this process.
#pragma once

#include <optional>
#include <string>

#include "platform/machine/machine_state.h"
#include "platform/machine/options.h"

namespace pc {

// The environment variable that hands the machine's memfd to child programs.
inline constexpr const char* kMachineFdVariable = "PC_MACHINE_FD";

namespace detail {
extern MachineState* attached_machine;
[[noreturn]] void no_machine();
}  // namespace detail

// Every machine call goes through here: kept inline, with the missing machine out of line.
inline MachineState& machine() {
  if (detail::attached_machine == nullptr) [[unlikely]]
    detail::no_machine();
  return *detail::attached_machine;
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

// Detaches and, in the process that created it, releases the region.
void release_machine();

}  // namespace pc

// SPDX-License-Identifier: MIT
#include "platform/headless.h"

#include "platform/machine/machine.h"

namespace pc {

MachineOptions headless_options() {
  MachineOptions options;
  options.display = DisplayKind::none;
  options.clock = ClockMode::virtual_time;
  return options;
}

std::optional<std::string> make_headless_machine(MachineOptions options) {
  options.display = DisplayKind::none;
  if (auto error = create_machine(options)) return error;
  connect_machine();
  return std::nullopt;
}

HeadlessMachine::HeadlessMachine(const MachineOptions& options) : error_(make_headless_machine(options)) {}

HeadlessMachine::~HeadlessMachine() {
  if (!error_) release_machine();
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// A session: the machine made from options, run under a front end, snapshots at the end.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/machine/options.h"

namespace pc {

// Makes the machine, loads the key tape and connects this process. Returns an error text.
std::optional<std::string> start_session(MachineOptions& options);

// Runs `program` under the session's front end, writes the on-exit snapshots, releases the
// machine, and returns the exit code.
int run_session(const MachineOptions& options, const std::function<int()>& program);

}  // namespace pc

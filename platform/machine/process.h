// SPDX-License-Identifier: MIT
// Programs as host processes on one machine: a child joins the machine through the inherited
// memfd and its parent waits, as a DOS parent does.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Runs a host executable as a child program and waits for it. Returns its exit code (0-255; 255
// for a child that crashed or was killed, which ends like a program that returned), or -1 when it
// could not be started.
int run_child_process(const std::string& host_path, const std::vector<std::string>& argv);

// In a child program: dies with the process that started it (also when that one is killed with
// SIGKILL), so no program outlives the launcher. Ends at once when its parent is already gone.
void die_with_parent();

// The folder the built programs are in (where this executable is).
std::string program_folder();

}  // namespace pc

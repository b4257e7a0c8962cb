// SPDX-License-Identifier: MIT
// Starting programs: the first program of a session, run by the launcher from its command
// interpreter, as an exec of a host executable.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Runs a host executable as a program of the current drive's machine (its DOS name is its path on
// a drive when it lies in a drive's folder, else C:\ and its file name) and waits for it. Logs
// "start NAME ARGS" and "exit CODE". Returns its exit code; 255 when it could not be started or
// does not fit in memory.
int start_first_program(const std::string& host_path, const std::vector<std::string>& args);

}  // namespace pc

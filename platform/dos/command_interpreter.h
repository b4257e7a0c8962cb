// SPDX-License-Identifier: MIT
// The command interpreter (COMMAND.COM): built-ins dir, cls, echo, cd/chdir, set, type, ver, exit
// and drive changes, COMMAND itself (a nested interpreter), and programs found in the current directory, then
// on PATH (.COM, .EXE, .BAT in that order, the host executables among them).
#pragma once

#include <string_view>

namespace pc {

// Runs one line as COMMAND.COM /C LINE does. Logs "command LINE". A name that is no built-in and
// no program gets "Bad command or file name" and 0; otherwise the program's exit code.
int run_interpreter_line(std::string_view line);

// True when the last line run named neither a built-in nor a program that could be started.
bool last_line_ran_nothing();

// The prompt (C:\>) with line input from the keyboard, until "exit". A tail "/K LINE" runs the
// line first, then gives the prompt.
int run_interactive_interpreter(std::string_view tail = {});

}  // namespace pc

// SPDX-License-Identifier: MIT
// The command interpreter (COMMAND.COM): built-ins dir, cls, echo, cd/chdir, exit and drive
// changes, and programs found in the current directory, then on PATH (.COM, .EXE, .BAT in that
// order, the host executables among them).
#pragma once

#include <string_view>

namespace pc {

// Runs one line as COMMAND.COM /C LINE does. Logs "command LINE". A name that is no built-in and
// no program gets "Bad command or file name" and 0; otherwise the program's exit code.
int run_interpreter_line(std::string_view line);

// True when the last line run named neither a built-in nor a program that could be started.
bool last_line_ran_nothing();

// The prompt (C:\>) with line input from the keyboard, until "exit".
int run_interactive_interpreter();

}  // namespace pc

// SPDX-License-Identifier: MIT
// The launcher: makes a machine with options and runs one program of its table in it, or the DOS
// prompt. Every executable of the project is a launcher over a table of program modules.
#pragma once

#include <span>

#include "platform/machine/program.h"

namespace pc {

// How the executable's own name is read.
enum class StartedAs {
  launcher_or_program,  // a link named after a program runs that program (`pixo x.gif`)
  launcher,             // always the launcher, whatever the name (the tests' probe executables)
};

// main() of an executable over `programs`. Started under a program's name, it runs that program
// with the words of PC_OPTIONS as its options and its arguments as the program's; else the
// arguments are `[OPTIONS] [PROGRAM [ARGS...]]`. Returns the exit code.
int run_launcher(int argc, char** argv, std::span<const ProgramModule> programs,
                 StartedAs started_as = StartedAs::launcher_or_program);

}  // namespace pc

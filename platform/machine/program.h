// SPDX-License-Identifier: MIT
// A program's life in this process: from dos_main to its exit code.
#pragma once

namespace pc {

// Thrown by terminate_program and caught where the program was started; nothing else may catch it.
struct ProgramEnded {
  int exit_code;
};

// Runs dos_main (in platform_main) as a DOS program of this process (its PSP, image and files) and returns
// its exit code, however it ended.
int run_program_here(int argc, char** argv);

// True while the program of this process is being ended: no further interrupts or tape actions.
bool program_ending();
void set_program_ending(bool ending);

}  // namespace pc

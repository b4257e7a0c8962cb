// SPDX-License-Identifier: MIT
// Programs as modules of this executable: the table of them, and what a program's run saves and
// gives back of this process's part of the machine.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/machine/process_state.h"

namespace pc {

// Thrown by terminate_program and caught where the program was started; nothing else may catch it.
struct ProgramEnded {
  int exit_code;
};

// A program of the disk: its name (what a program file names, and what `pc NAME` starts) and its
// entry, called with argv[0] its DOS path and the words of its command tail.
struct ProgramModule {
  std::string_view name;
  int (*entry)(int argc, char** argv);
};

// The executable hands over its table once, before any program runs; the table outlives the
// machine. A name is looked up without regard to case.
void set_program_table(std::span<const ProgramModule> table);
std::span<const ProgramModule> program_table();
const ProgramModule* find_program_module(std::string_view name);

// Ends the running program from outside it (the machine's end by a signal, a key, the window or
// the time limit; a stray access): like terminate_program, but the program is marked as broken
// off, so the files it was still making are dropped rather than put in place.
[[noreturn]] void break_off_program(int exit_code);

// True while the running program is being ended: no further interrupts or tape actions.
bool program_ending();
void set_program_ending(bool ending);

// What a parent's state of this process a child's run may change and DOS gives back at its end,
// however it ends: the interrupt vectors (a handler left hooked goes), the interrupt flag, the
// ending mark. Made at the exec point, given back when it goes out of scope.
class ProgramFrame {
 public:
  ProgramFrame();
  ~ProgramFrame();
  ProgramFrame(const ProgramFrame&) = delete;
  ProgramFrame& operator=(const ProgramFrame&) = delete;

 private:
  std::array<InterruptHandler, 256> vectors_;
  bool interrupt_flag_;
  bool program_ending_;
};

// At a program's end: what the devices hold back (the printer's unfinished line) goes out.
void flush_program_devices();

}  // namespace pc

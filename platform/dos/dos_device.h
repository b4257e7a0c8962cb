// SPDX-License-Identifier: MIT
// DOS as a device of the machine (machine/device.h), and a program's start and end in it.
#pragma once

#include "platform/machine/device.h"

namespace pc {

extern const Device kDos;

// A program starts and ends in this process (its PSP, image and near heap; its open files).
void dos_enter_program(int argc, char** argv);
void dos_leave_program(int exit_code);

// Calls the program's Ctrl+Break handler (int 23h); a program it ends is marked as ended there.
void call_break_handler();
// The running program is ended from outside it: its files being made are dropped at its end.
void mark_program_broken_off();

}  // namespace pc

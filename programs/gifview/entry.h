// SPDX-License-Identifier: MIT
// The viewer's entry: the command line, the interrupt handlers, showing one picture, the help
// screen, and the way out.
#pragma once

#include "platform/pc.h"

namespace gifview {

enum ArgumentClass : int { kMenu = 0, kFile = 1, kScript = 2, kHelp = 3 };

// The viewer's run: makes its record, takes the command line and does what it asks, to the end.
[[noreturn]] void run_viewer(int argc, char** argv);

// Upper-cases the argument in place, takes its options and names, and says what it asks for.
int classify_argument(char* argument);
int show_one(const char* path);
[[noreturn]] void show_help_from_command_line();
void show_help(bool from_command_line);
// Restores the vectors and the cursor and ends with `code`; the video mode stays.
[[noreturn]] void end_program(int code);
// The Ctrl-Break and critical-error vectors the viewer found, while its own are installed.
struct SavedHandlers {
  pc::InterruptHandler saved_break = nullptr;
  pc::InterruptHandler saved_critical = nullptr;
  bool handlers_installed = false;
};
// Saves the Ctrl-Break and critical-error vectors and installs the viewer's own.
void install_handlers();
const char* argument_path();
// What the program writes after returning to text mode, by result.
void write_outcome(int result);

}  // namespace gifview

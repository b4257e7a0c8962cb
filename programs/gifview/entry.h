// SPDX-License-Identifier: MIT
// The viewer's entry: the command line, the interrupt handlers, showing one picture, the help
// screen, and the way out.
#pragma once

namespace gifview {

enum ArgumentClass : int { kMenu = 0, kFile = 1, kScript = 2, kHelp = 3 };

// Upper-cases the argument in place, takes its options and names, and says what it asks for.
int classify_argument(char* argument);
int show_one(const char* path);
[[noreturn]] void show_help_from_command_line();
void show_help(bool from_command_line);
// Restores the vectors and the cursor and ends with `code`; the video mode stays.
[[noreturn]] void end_program(int code);
// Saves the Ctrl-Break and critical-error vectors and installs the viewer's own.
void install_handlers();
// The picture path an argument named (class 1), "*.GIF" at start.
extern char picture_argument[128];
const char* argument_path();
// What the program writes after returning to text mode, by result.
void write_outcome(int result);

}  // namespace gifview

// SPDX-License-Identifier: MIT
// The command interpreter (COMMAND.COM): the built-ins of DOS 5 a user types every day (DIR, COPY,
// REN, DEL, MD, RD, TYPE, CD, CLS, ECHO, SET, PATH, PROMPT, VER, MORE, HELP and drive changes),
// redirection (<, >, >>) and pipes (|), batch files, COMMAND itself (a nested interpreter), and
// programs found in the current directory, then on PATH (.COM, .EXE, .BAT in that order).
#pragma once

#include <string_view>

namespace pc {

// Runs one line as COMMAND.COM /C LINE does. Logs "command LINE". A name that is no built-in and
// no program gets "Bad command or file name" (a file found that is no program of this PC, "NAME
// is not a program this PC can run") and 0; otherwise the program's exit code.
int run_interpreter_line(std::string_view line);

// True when a command NAME would find a file of the drive that is no program this PC can run (a
// host executable copied in, say).
bool names_file_that_cannot_run(std::string_view name);

// "NAME is not a program this PC can run" on the console.
void say_not_a_program(std::string_view name);

// True when the last line run named neither a built-in nor a program that could be started.
bool last_line_ran_nothing();

// The prompt (C:\>) with line input from the keyboard, until "exit". A tail "/K LINE" runs the
// line first, then gives the prompt. Ctrl+Break or Ctrl+C at the prompt or in a built-in shows ^C
// and a new prompt. Its lines are legible on any screen a program left.
int run_interactive_interpreter(std::string_view tail = {});

// The prompt of a session started without a program: C:\AUTOEXEC.BAT first, when there is one.
int run_startup_interpreter();

}  // namespace pc

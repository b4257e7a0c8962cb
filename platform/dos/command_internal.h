// SPDX-License-Identifier: MIT
// What the parts of the command interpreter share: the built-ins by group (files, the listing,
// the session), batch files, the prompt, and running one command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Standard output (the screen or where the line redirected it).
void say(std::string_view text);

// What every built-in says of a drive the machine does not have.
inline constexpr std::string_view kInvalidDrive = "Invalid drive\r\n";

// "C:\PICS" of a drive (0 = A:).
std::string current_directory_text(uint8_t drive);

// Waits for a key (from standard input when it is redirected); Ctrl+C breaks.
uint8_t wait_for_key();

// "Press any key to continue . . ." and a key.
void pause_for_key();

// Runs one command line: its pipe, its redirections, the built-in or the program. `exit_requested`
// is set by EXIT. Returns the exit code of the program run (0 for a built-in).
int run_command(std::string_view line, bool& exit_requested);

// Built-ins of the files (command_files.cpp).
void run_copy(std::string_view arguments);
void run_rename(std::string_view arguments);
void run_delete(std::string_view arguments);
void run_make_directory(std::string_view arguments);
void run_remove_directory(std::string_view arguments);
void run_type(std::string_view arguments);

// The listing (command_dir.cpp).
void run_dir(std::string_view arguments);

// The session (command_session.cpp).
void run_cls();
void run_echo(std::string_view rest);
void run_cd(std::string_view arguments);
void run_set(std::string_view arguments);
void run_path(std::string_view arguments);
void run_prompt(std::string_view arguments);
void run_ver();
void run_more();
void run_help();
void run_drive_change(const std::string& name);

// The prompt's text, as PROMPT ($P$G when unset) makes it (command_prompt.cpp).
std::string prompt_text();

// Batch files (command_batch.cpp). Runs DOS path `path` with the command tail's words as %1-%9;
// a batch file started from another without CALL ends that one.
int run_batch(const std::string& path, std::string_view tail, bool called);
bool batch_running();
// Inside a batch file: GOTO, SHIFT, ECHO ON/OFF, and IF's test.
void batch_goto(std::string_view label);
void batch_shift();
bool batch_echo();
void set_batch_echo(bool on);
int run_if(std::string_view arguments, bool& exit_requested);

}  // namespace pc

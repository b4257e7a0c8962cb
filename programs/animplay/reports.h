// SPDX-License-Identifier: MIT
// How the player ends: the restore step, the four report forms, and the critical-error handler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace animplay {

// Puts the machine back: playback's timer, colour cycling, text mode, the start directory, the
// play items. Safe to call more than once.
void restore();
void write_text(uint16_t handle, const char* text);
void write_bytes(uint16_t handle, const char* bytes, std::size_t length);

[[noreturn]] void plain_message(const char* message);
[[noreturn]] void message_with_argument(const char* message, const char* argument);
// The message, then the current item's file name in double quotes.
[[noreturn]] void file_error_report(const char* message);
// The same for a file that is no item of the list (a script), named as it was given.
[[noreturn]] void named_file_error_report(const char* message, const char* name);
[[noreturn]] void internal_error(const char* code);
// The "BadB frame" line of a record with a wrong identifier; ends with exit code 1.
[[noreturn]] void bad_record_report();
// The normal end: restore, the closing text on the error output, exit code 0.
[[noreturn]] void end_program();
// The end after an error already written: restore, exit code 0.
[[noreturn]] void quit_program();

void install_critical_error_handler();
void remove_handlers();
// The error the handler kept since the last call (0: none), cleared by taking it.
uint8_t take_critical_error();
bool critical_error_pending();

}  // namespace animplay

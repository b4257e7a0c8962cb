// SPDX-License-Identifier: MIT
// Text console services of the menu programs: the 80x25 colour text screen, keys, the save area,
// the bell, the first parallel printer, file number 1 read line by line, command lines through the
// command interpreter, and numbered failures with an optional handler.
//
// Every text is code page 437 bytes in a std::string; write literals as "UTF-8 literal"_cp437.
// Rows and columns are 1-based (row 1 is the top, column 1 the left).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace console {

using pc::cp437;
using pc::operator""_cp437;

// --- The state all services work on -------------------------------------------------------------

// What a failure handler asks for once it has seen the failure number.
enum class FailureAnswer {
  end_program,  // close files and return to DOS (the handler may also call end_program itself)
  retry,        // run the failed operation again (a printer statement from its first unprinted byte)
};
using FailureHandler = FailureAnswer (*)(int failure_number);

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct ConsoleState {
  int foreground = 7;  // 0-31; 16-31 blink
  int background = 0;  // 0-15; 8-15 show as the value minus 8
  int border = 0;      // 0-15
  int row = 1;         // cursor
  int column = 1;
  int printer_column = 1;  // where the next printer character lands on its line
  FailureHandler handler = nullptr;
};

// The console of the running program (its run's record, console_run.h).
ConsoleState& console_state();

// --- Screen ---------------------------------------------------------------------------------------

// Switches to the 80x25 colour text mode (the colours and the border stay as they are set).
void set_text_mode();

// Keeps the current value of an omitted argument.
inline constexpr int kKeep = -1;
// Foreground 0-31, background and border 0-15; anything else is failure 5.
void set_colour(int foreground, int background = kKeep, int border = kKeep);

// All cells become spaces in the current colours; the cursor goes to row 1, column 1.
void clear_screen();
// Moves the cursor; rows 1-25 and columns 1-80, anything else is failure 5.
void locate(int row, int column);
// Writes at the cursor in the current colours; after column 80 the text goes on at column 1 of the
// next row.
void put_text(std::string_view text);
// put_text, then the cursor moves to column 1 of the next row.
void put_line(std::string_view text = {});
void put_spaces(int count);

// Copies every cell (characters and attributes) of the visible screen to the save area, or back.
// The cursor and the current colours are not part of it.
void save_screen();
void restore_screen();

// The bell: character 7 through the console output.
void beep();
// Counts from 1 to `count` doing nothing: 20,000 counts are about a second.
void pause(long count);

// --- Keys -----------------------------------------------------------------------------------------

// The key waiting, at once: "" (none), one character, or character 0 and the scan code for an
// extended key (arrows, page keys, Home, End, function keys).
std::string poll_key();
// The key code of a key string: its last character. Up and "H" are both 72.
int key_code(std::string_view key);
// Discards the keys already waiting, then waits for a key and returns its key code.
int wait_key();
// Waits until the key string is exactly one space; every other key is discarded.
void wait_for_space();

// --- Printer (LPT1) -------------------------------------------------------------------------------

// One item of a printer output statement.
struct PrintItem {
  enum class Kind { text, tab, number };
  Kind kind = Kind::text;
  std::string text;  // Kind::text
  int value = 0;     // Kind::tab: the 1-based column; Kind::number: the number
};
inline PrintItem print_text(std::string_view text) {
  return {PrintItem::Kind::text, std::string(text), 0};
}
inline PrintItem print_tab(int column) {
  return {PrintItem::Kind::tab, {}, column};
}
inline PrintItem print_number(int value) {
  return {PrintItem::Kind::number, {}, value};
}

// Whether the statement ends its line with CR LF (the default) or leaves the printer mid-line.
enum class LineEnd { crlf, none };

// One printer output statement. A printer that is switched off or not connected is failure 25,
// out of paper 27; a retry goes on with the first byte the printer did not take, so nothing is
// printed twice.
void printer_output(std::initializer_list<PrintItem> items, LineEnd end = LineEnd::crlf);

// A number as the printer output and the failure messages write it: sign place, digits, a space
// (" 1 ", "-3 ").
std::string number_text(int value);
// The spaces a tab to `column` writes when the printer is at `printer_column` (both 1-based); a
// column already passed is reached on the next line (the returned text then starts with CR LF).
std::string tab_fill(int printer_column, int column);

// --- Text file number 1 ---------------------------------------------------------------------------

// Opens an existing file of the current directory for reading; a missing file is failure 53.
void open_text(std::string_view file_name);
// True when file number 1 has no more lines.
bool at_end();
// The next line: up to a CR, which ends it; an LF right after that CR is skipped. An LF that does
// not follow such a CR belongs to the line, and so does a CR right after that LF. Code 0 is
// dropped. Reading past the end is failure 62. A line longer than `limit` comes only as far as its
// first `limit` characters (the rest is left for the next read_line), so memory stays bounded
// whatever the file.
std::string read_line(std::size_t limit = std::string::npos);
void close_text();

// --- Programs -------------------------------------------------------------------------------------

// Runs a command line through the command interpreter (COMSPEC, else "\COMMAND.COM") and waits.
// Too little memory for the interpreter is failure 7; any other reason it cannot start, failure 5.
void run_command(std::string_view command_line);
// Closes the open file and returns to DOS.
[[noreturn]] void end_program();

// --- Failures -------------------------------------------------------------------------------------

// Arms the handler for every later failure (nullptr disarms).
void arm_failure_handler(FailureHandler handler);
// Raises failure `number`. Without a handler the program ends with the standard text; with one, the
// handler decides. Returns only when the handler asked for a retry.
void raise_failure(int number);
// The standard English text of a failure number ("Unprintable error" for one not in the table).
std::string_view standard_failure_text(int number);

}  // namespace console

// SPDX-License-Identifier: MIT
// The console's state and numbered failures: the armed handler decides, else the program ends with
// the standard text.
#include <utility>

#include "platform/dos/dos_api.h"
#include "programs/console/console.h"
#include "programs/console/console_internal.h"
#include "programs/console/console_run.h"

namespace console {

ConsoleState& console_state() {
  ConsoleRun& run = console_run();
  // The first use reads where the cursor is: a program started by another begins on its screen.
  if (!run.cursor_taken) {
    const auto [row, column] = bios_cursor();
    run.state.row = row;
    run.state.column = column;
    run.cursor_taken = true;
  }
  return run.state;
}

std::string_view standard_failure_text(int number) {
  static constexpr std::pair<int, std::string_view> kTexts[] = {
      {5, "Illegal function call"}, {7, "Out of memory"},           {9, "Subscript out of range"},
      {24, "Device timeout"},       {25, "Device fault"},           {27, "Out of paper"},
      {53, "File not found"},       {57, "Device I/O error"},       {62, "Input past end of file"},
      {64, "Bad file name"},        {68, "Device unavailable"},     {71, "Disk not ready"},
      {72, "Disk-media error"},     {75, "Path/File access error"}, {76, "Path not found"},
  };
  for (const auto& [n, text] : kTexts) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

void arm_failure_handler(FailureHandler handler) {
  console_state().handler = handler;
}

void raise_failure(int number) {
  ConsoleState& s = console_state();
  if (s.handler != nullptr) {
    if (s.handler(number) == FailureAnswer::retry) return;
    end_program();
  }
  // The standard text on a line of its own, in the current colours; the exit code tells a parent
  // (or a test) which failure it was.
  if (s.column != 1) put_line();
  put_line(standard_failure_text(number));
  close_text();
  pc::dos_exit(number);
}

}  // namespace console

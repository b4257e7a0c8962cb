// SPDX-License-Identifier: MIT
// The reader as one state machine: the main menu, an open drop-down, or the pager. Each state runs
// until it hands over and returns the state that replaces it; the loop in run_reader never nests.
#pragma once

#include "programs/reader/article_table.h"

namespace reader {

enum class StateKind { main_menu, dropdown, pager, farewell };

struct ReaderState {
  StateKind kind = StateKind::main_menu;
  DropdownName dropdown = kNews;  // the open drop-down, or the pager's origin
  int line_count = 0;             // the pager's article
};

// Waits in the main menu for the hot letter of a bar entry (or Esc, the way out).
ReaderState main_menu();

// Start, title screen, and the states one after the other until the farewell ends the program.
[[noreturn]] void run_reader();

}  // namespace reader

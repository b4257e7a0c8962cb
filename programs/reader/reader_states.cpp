// SPDX-License-Identifier: MIT
#include "programs/reader/reader_states.h"

#include "programs/console/console.h"
#include "programs/console/console_run.h"
#include "programs/reader/dropdown.h"
#include "programs/reader/key_codes.h"
#include "programs/reader/pager.h"
#include "programs/reader/reader_run.h"
#include "programs/reader/title_screen.h"

namespace reader {

ReaderState main_menu() {
  console::set_colour(14, 1);
  for (;;) {
    const int key = console::wait_key();
    if (key == kEsc) return {StateKind::farewell};
    if (const auto d = dropdown_of_hot_letter(key)) return {StateKind::dropdown, *d};
  }
}

namespace {

ReaderState next_state(const ReaderState& state) {
  switch (state.kind) {
    case StateKind::main_menu:
      return main_menu();
    case StateKind::dropdown:
      return open_dropdown(state.dropdown);
    case StateKind::pager:
      return enter_pager(state.line_count, state.dropdown);
    case StateKind::farewell:
      break;
  }
  return state;
}

}  // namespace

void run_reader() {
  const console::ConsoleRunRecord console_record;
  const ReaderRunRecord record;
  console::set_text_mode();
  console::set_colour(0, 0, 0);
  console::clear_screen();
  draw_title_screen();
  ReaderState state{StateKind::main_menu};
  while (state.kind != StateKind::farewell) state = next_state(state);
  farewell();
}

}  // namespace reader

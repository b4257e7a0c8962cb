// SPDX-License-Identifier: MIT
#include "programs/reader/dropdown.h"

#include "programs/console/console.h"
#include "programs/reader/article_loading.h"
#include "programs/reader/cp437_text.h"
#include "programs/reader/key_codes.h"

namespace reader {
namespace {

constexpr int kSelectedColour = 4;  // red
constexpr int kOtherColour = 3;     // cyan

void draw_marks(const Dropdown& d) {
  console::set_colour(0, 3);
  for (int m = 0; m < d.mark_count; ++m) {
    console::locate(1, d.mark_columns[m]);
    if (m + 1 < d.mark_count) {
      console::put_line("│"_cp437);
    } else {
      console::put_text("│"_cp437);
    }
  }
}

void draw_frame(const Dropdown& d) {
  int row = 2;
  console::locate(row++, d.frame_column);
  console::put_line(d.top);
  for (int i = 1; i <= d.title_count; ++i) {
    console::locate(row++, d.frame_column);
    console::put_line(d.item_row);
    if (i < d.title_count) {
      console::locate(row++, d.frame_column);
      console::put_line(d.separator);
    }
  }
  console::locate(row, d.frame_column);
  console::put_line(d.bottom);
}

void draw_titles(const Dropdown& d, int selection) {
  for (int i = 1; i <= d.title_count; ++i) {
    console::locate(title_row(i), d.title_column);
    console::set_colour(15, i == selection ? kSelectedColour : kOtherColour);
    console::put_line(d.titles[i - 1]);
    console::set_colour(0, 3);
  }
}

}  // namespace

ReaderState open_dropdown(DropdownName name) {
  const Dropdown& d = kDropdowns[name];
  console::save_screen();
  int selection = 1;
  draw_marks(d);
  draw_frame(d);
  draw_titles(d, selection);
  for (;;) {
    switch (console::wait_key()) {
      case kUp:
        if (selection > 1) draw_titles(d, --selection);
        break;
      case kDown:
        if (selection < d.title_count) draw_titles(d, ++selection);
        break;
      case kEnter:
      case kSpace: {
        const int line_count = load_article(d.files[selection - 1]);
        console::restore_screen();
        return {StateKind::pager, name, line_count};
      }
      case kRight:
        console::restore_screen();
        return {StateKind::dropdown, next_in_ring(name)};
      case kLeft:
        console::restore_screen();
        return {StateKind::dropdown, previous_in_ring(name)};
      case kEsc:
        console::restore_screen();
        return {StateKind::main_menu};
      default:
        break;
    }
  }
}

}  // namespace reader

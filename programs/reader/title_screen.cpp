// SPDX-License-Identifier: MIT
#include "programs/reader/title_screen.h"

#include "programs/console/console.h"
#include "programs/reader/article_table.h"
#include "programs/reader/cp437_text.h"

namespace reader {
namespace {

void draw_menu_bar() {
  console::set_colour(7, 4, 0);
  console::put_text("Byte Herald ");
  for (const MenuBarEntry& entry : kMenuBar) {
    console::set_colour(4, 3);
    console::put_text(entry.hot_piece);
    console::set_colour(0, 3);
    console::put_text(entry.rest);
  }
}

constexpr std::string_view kCreditsBox[] = {
    "║                             ║"_cp437, "║     Program & Design by     ║"_cp437,
    "║                             ║"_cp437, "║        Varjas  Bence        ║"_cp437,
    "║     alias Csillagszemü      ║"_cp437, "║                             ║"_cp437,
    "║      of STARGAZERS crew     ║"_cp437, "║                             ║"_cp437,
    "╚═════════════════════════════╝"_cp437,
};

void draw_credits_box() {
  console::locate(8, 1);
  console::set_colour(1, 0);
  console::put_spaces(22);
  console::set_colour(14, 4);
  console::put_line("╔═════════════════════════════╗"_cp437);
  for (std::string_view row : kCreditsBox) {
    console::set_colour(1, 0);
    console::put_spaces(22);
    console::set_colour(14, 4);
    console::put_text(row);
    console::set_colour(4, 1);
    console::put_line("  ");
  }
  console::set_colour(1, 0);
  console::put_spaces(23);
  console::set_colour(14, 1);
  console::put_spaces(32);
  console::put_line();
}

}  // namespace

void draw_title_screen() {
  console::clear_screen();
  draw_menu_bar();
  draw_credits_box();
  console::locate(2, 1);
  console::set_colour(14, 1, 1);
}

void farewell() {
  console::set_colour(6, 0, 0);
  console::clear_screen();
  console::put_line("                      Viszlát! Keresd a következö számot!"_cp437);
  console::pause(1500);
  console::end_program();
}

}  // namespace reader

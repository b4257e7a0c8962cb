// SPDX-License-Identifier: MIT
// The picture supplement menu: ten titles in one column, the arrows move the red bar, Enter or
// Space shows the picture through the viewer, Esc leaves. Built twice; the builds differ only in
// the tenth title (PICMENU_KEPEK selects the "kepek" text).
#include <array>
#include <string_view>

#include "platform/key_codes.h"
#include "programs/console/console.h"
#include "programs/console/console_run.h"
#include "programs/entries.h"

using namespace console;

namespace {

constexpr int kTitles = 10;
constexpr int kRed = 4;
constexpr int kLeftBlack = 8;  // shows as black, like 0

struct Title {
  std::string_view text;  // UTF-8, 17 characters
  std::string_view command_line;
};

#ifdef PICMENU_KEPEK
constexpr std::string_view kTenthTitle = " Virtual Reality ";
#define PICTURE_MENU_ENTRY kepek_main
#else
constexpr std::string_view kTenthTitle = "  Virtual Reality";
#define PICTURE_MENU_ENTRY sgz39_main
#endif

constexpr std::array<Title, kTitles> kTitleTable = {{
    {"  Amiga 500 Plus ", "sgz31 sgz40.exe"},
    {" Amiga 500 Plus2 ", "sgz31 sgz41.exe"},
    {"  Bécsi partykép ", "sgz31 sgz42.exe"},
    {"    Bodega Bay   ", "sgz31 sgz43.exe"},
    {"  Bushbuck game  ", "sgz31 sgz44.exe"},
    {"     G.V.P.      ", "sgz31 sgz45.exe"},
    {"Zabálás felsöfoka", "sgz31 sgz46.exe"},
    {"Pipacs vs Ordasok", "sgz31 sgz47.exe"},
    {" Virtual Reality ", "sgz31 sgz48.exe"},
    {kTenthTitle, "sgz31 sgz49.exe"},
}};

struct MenuState {
  int selection = 1;
  std::array<int, kTitles> row_colours{};  // background of each title
};

int title_row(int title) {
  return 2 * title + 1;
}

void clear_gaps() {
  for (int row = 2; row <= 22; row += 2) {
    locate(row, 31);
    set_colour(15, 0);
    put_line(std::string(17, ' '));
    set_colour(0, 0);
  }
}

void draw(const MenuState& menu) {
  locate(11, 5);
  set_colour(4, 0);
  put_line("BYTE HERALD #05");
  locate(11, 60);
  set_colour(4, 0);
  put_line("BYTE HERALD #05");
  for (int title = 1; title <= kTitles; ++title) {
    locate(title_row(title), 31);
    set_colour(15, menu.row_colours[title - 1]);
    put_line(cp437(kTitleTable[title - 1].text));
    set_colour(0, 0);
  }
}

void move_selection(MenuState& menu, int step) {
  const int next = menu.selection + step;
  if (next < 1 || next > kTitles) return;
  menu.row_colours[next - 1] = kRed;
  menu.row_colours[menu.selection - 1] = kLeftBlack;
  menu.selection = next;
}

// One run of the menu from title 1; returns the chosen title's command line.
std::string_view choose_picture() {
  MenuState menu;
  menu.row_colours[0] = kRed;
  clear_gaps();
  draw(menu);
  for (;;) {
    switch (wait_key()) {
      case pc::kScanUp:  // also "H"
        move_selection(menu, -1);
        draw(menu);
        break;
      case pc::kScanDown:  // also "P"
        move_selection(menu, +1);
        draw(menu);
        break;
      case pc::kEnter:
      case pc::kSpace:
        return kTitleTable[menu.selection - 1].command_line;
      case pc::kEsc:
        end_program();
      default:
        break;
    }
  }
}

}  // namespace

int PICTURE_MENU_ENTRY(int, char**) {
  const console::ConsoleRunRecord run;  // the console of this run
  set_text_mode();
  set_colour(0, 0, 0);
  clear_screen();
  for (;;) {
    run_command(choose_picture());
    set_colour(14, 0);
    clear_screen();
  }
}

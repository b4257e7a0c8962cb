// SPDX-License-Identifier: MIT
// Screen 1: the title, the author and the greetings in two columns.
#include <array>
#include <string_view>

#include "programs/console/console.h"
#include "programs/startup/boot.h"

namespace boot {
namespace {

using namespace console;

// Left column, rows 8 to 21: the entries a to n.
constexpr std::array<std::string_view, 14> kLeftGreetings = {
    "a - Aranyhal Crew & Alma Team",
    "b - Borostyán Bunch",
    "c - Csillagpor Design",
    "d - Délibáb Demos",
    "e - Egérlyuk Soft",
    "f - Fénysugár Gang",
    "g - Gombafej Group",
    "h - Hajnalpír Studio",
    "i - Iránytü Crew",
    "j - Jégvirág Coders",
    "k - Kalapács Klub",
    "l - Lámpás Team",
    "m - Mákvirág Hackers",
    "n - Napraforgó Bros",
};

// Right column, rows 8 to 19: the entries o to z (t twice, no u).
constexpr std::array<std::string_view, 12> kRightGreetings = {
    "o - Ordasok",           "p - Pipacs Crew",  "q - Quarkfaló Kölykök", "r - Ropogós Team",
    "s - Szélkakas",         "t - Tücsök Tribe", "t - Tulipán Soft",      "v - Vakond Brigád",
    "w - Wattos Wafli Crew", "x - Xilofon Crew", "y - Yeti Ugrók",        "z - Zúzmara Zone",
};

}  // namespace

void show_credits() {
  set_colour(7);
  clear_screen();
  put_line("                                   BYTE HERALD #05"_cp437);
  put_line();
  put_line("                     Written by Csillagszemü of Stargazers crew"_cp437);
  locate(6, 1);
  put_line(" Csillagszemü greets, in alphabetical order:"_cp437);
  put_line();
  for (std::size_t i = 0; i < kLeftGreetings.size(); ++i) {
    const int row = 8 + static_cast<int>(i);
    locate(row, 2);
    put_text(cp437(kLeftGreetings[i]));
    if (i < kRightGreetings.size()) {
      locate(row, 42);
      put_text(cp437(kRightGreetings[i]));
    }
    put_line();
  }
  put_line();
  put_line("                         SPACE Stargazers módra! (aggyad neki!)"_cp437);
  wait_for_space();
}

}  // namespace boot

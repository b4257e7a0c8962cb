// SPDX-License-Identifier: MIT
// The issue's entry point: five screens in order, then the farewell.
#include "programs/console/console_run.h"
#include "programs/entries.h"
#include "programs/startup/boot.h"

int boot_main(int, char**) {
  const console::ConsoleRunRecord run;  // the console of this run
  boot::Choices choices;
  boot::show_credits();
  boot::ask_card(choices);
  boot::ask_speed(choices);
  if (boot::ask_sound(choices)) {
    boot::start_issue(choices);
  } else {
    boot::start_reader_without_music();
  }
  boot::say_farewell();
}

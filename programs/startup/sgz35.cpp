// SPDX-License-Identifier: MIT
// The chain program: the intro picture on a black screen, then the reader.
#include "programs/console/console.h"
#include "programs/console/console_run.h"
#include "programs/entries.h"

using namespace console;

int sgz35_main(int, char**) {
  const console::ConsoleRunRecord run;  // the console of this run
  set_colour(0, 0, 0);
  clear_screen();
  run_command("sgz31 sgz36.exe");
  // The viewer may leave a graphics mode; black hides whatever the reader's start shows first.
  set_text_mode();
  set_colour(0, 0, 0);
  clear_screen();
  run_command("sgz34.exe");
  end_program();
}

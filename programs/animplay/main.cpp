// SPDX-License-Identifier: MIT
// animplay: LPF animations and still pictures for VGA and MCGA, from a play list.
#include "programs/animplay/entry.h"
#include "programs/entries.h"

int animplay_main(int argc, char** argv) {
  animplay::program_entry(argc, argv);
}

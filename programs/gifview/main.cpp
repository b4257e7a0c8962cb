// SPDX-License-Identifier: MIT
// pixo: the GIF viewer for EGA and VGA.
#include "programs/entries.h"
#include "programs/gifview/entry.h"

int pixo_main(int argc, char** argv) {
  gifview::run_viewer(argc, argv);
}

// SPDX-License-Identifier: MIT
// sgz34, the magazine reader of Byte Herald.
#include "platform/pc.h"
#include "programs/entries.h"
#include "programs/reader/reader_states.h"

int sgz34_main(int, char**) {
  reader::run_reader();
}

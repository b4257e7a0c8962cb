// SPDX-License-Identifier: MIT
// The play list's branch for still pictures (BBM, PCX, LBM and PCC items).
#pragma once

#include "animplay/records.h"

namespace animplay {

// Shows one still-picture item: reads it into the off-screen bitmap, copies it to the screen with
// its palette, runs its colour cycling, and returns when the display time has run out or a key
// moved on (Home shows it again). Failures end the program with a file error report.
void show_picture_item(PlayItem& item);

}  // namespace animplay

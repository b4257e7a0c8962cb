// SPDX-License-Identifier: MIT
// The play list's branch for still pictures (BBM, PCX, LBM and PCC items).
#pragma once

#include <cstdint>

#include "programs/animplay/records.h"
#include "programs/animplay/stills/picture_info.h"

namespace animplay {

// Shows one still-picture item: reads it into the off-screen bitmap, copies it to the screen with
// its palette, runs its colour cycling, and returns when the display time has run out or a key
// moved on (Home shows it again). Failures end the program with a file error report.
void show_picture_item(PlayItem& item);

// The steps of showing a picture, for the tests that look in between.
// Reads the item's file into the off-screen bitmap, the palette and the cycle ranges.
void read_picture_item(const PlayItem& item);
// Puts the read picture on the screen (black first when the item asks) and starts its cycling.
void present_picture(const PlayItem& item);

// The size hook of a still item: a picture smaller than the screen lies on its fill colour.
int fill_around_small_picture(PictureInfo& info, uint16_t width, uint16_t height);

}  // namespace animplay

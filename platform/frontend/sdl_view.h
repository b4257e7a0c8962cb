// SPDX-License-Identifier: MIT
// The shape the window shows a picture in, and screenshots in that shape.
#pragma once

#include <string>

#include "platform/host.h"

namespace pc {

struct SdlRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Every mode filled a 4:3 monitor (320x200 and 720x400 stretched, 640x480 and up square pixels):
// the largest 4:3 area of the window, centred. The rest is the border.
SdlRect display_rect(int window_width, int window_height);

// The picture scaled up with whole pixels across, rows repeated to the 4:3 shape, at least
// 1280 wide, so a screenshot looks as the monitor showed it.
Picture aspect_correct_screenshot(const Picture& picture);

// The first free "captures/bh05_NNNN.png" under `directory` (the folder is made when missing);
// empty when none can be made.
std::string next_capture_path(const std::string& directory, const char* extension = ".png");

}  // namespace pc

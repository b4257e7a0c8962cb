// SPDX-License-Identifier: MIT
// The shape the window shows a picture in, and screenshots in that shape.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace pc {

struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Every mode filled a 4:3 monitor (320x200 and 720x400 stretched, 640x480 and up square pixels):
// the largest 4:3 area of the window, centred. The rest is the border.
ViewRect display_rect(int window_width, int window_height);

// The picture scaled up with whole pixels across, rows repeated to the 4:3 shape, at least
// 1280 wide, so a screenshot looks as the monitor showed it.
Picture aspect_correct_screenshot(const Picture& picture);

// Sharp bilinear: the picture is first enlarged by whole factors across and down (at least 1),
// as far as it fits in the area, and only what remains is smoothed.
struct WholeFactors {
  int x = 1, y = 1;
};
WholeFactors whole_factors(int picture_width, int picture_height, const ViewRect& area);

// The folder screenshots go to: "captures" in the folder pc was started in, unless that lies in
// one of the machine's drives (the programs would find the files in their own folders); then the
// user's data folder, $XDG_DATA_HOME (or ~/.local/share) /byte-herald/captures.
std::string capture_folder(const std::string& start_folder, const std::vector<std::string>& drive_roots,
                           const char* xdg_data_home, const char* home);

// The first free "bh05_NNNN.png" (or another extension) in `folder` (made when missing); empty
// when none can be made.
std::string next_capture_path(const std::string& folder, const char* extension = ".png");

}  // namespace pc

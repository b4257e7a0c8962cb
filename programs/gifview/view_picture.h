// SPDX-License-Identifier: MIT
// Showing one picture file: open it, choose and set the mode, place every image's lines on the
// screen or into an off-screen buffer, and later show a buffered picture.
#pragma once

#include <cstdint>

namespace gifview {

enum ViewAction : int {
  kShow = 0,        // straight onto the screen, in the mode chosen for a new picture
  kDecodeToBuffer,  // into a new off-screen buffer; the screen is not touched
  kShowBuffer,      // set the mode, load the palette, copy the buffer, free it
  kInformation,     // header and colour table only
  kShowLarger,      // again in the next larger mode
  kShowSmaller,     // again in the next smaller mode
};

// The visible width of the last image placed (or, for kInformation, the EGA colour count),
// -2 not readable, -3 no memory, below -5 a decoding error.
int view_picture(const char* path, int action);

// Lines a picture may fill in video memory at `pitch` bytes a row, in the mode in use.
uint32_t video_capacity_rows(uint32_t pitch);

}  // namespace gifview

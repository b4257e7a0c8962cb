// SPDX-License-Identifier: MIT
// The keys while a picture is on the screen: scrolling, double size, other modes, colours.
#pragma once

namespace gifview {

// 10 when Escape ended viewing, 2 at once in a slide show, else the last re-view result.
int view_keys(const char* path, int shown_width);

// The display start address `lines` picture lines down.
void set_display_start(int lines);

// The colour keys of 256- and 16-colour modes (F1 is 1, F10 is 10).
void adjust_palette_256(int function_key);
void adjust_palette_16(int function_key);

}  // namespace gifview

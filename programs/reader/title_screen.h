// SPDX-License-Identifier: MIT
// The title screen (menu bar and credits box) and the farewell.
#pragma once

namespace reader {

void draw_title_screen();

// "Viszlát!" in brown on black, a pause, and the end of the program.
[[noreturn]] void farewell();

}  // namespace reader

// SPDX-License-Identifier: MIT
// What the terminal should show of the machine: a text mode cell for cell, a graphics mode as
// half-block pixels scaled down to the terminal.
#pragma once

#include "host/frontend/tty_screen.h"
#include "platform/host.h"

namespace pc {

// Fills `frame` (already sized to the terminal) with the text screen, centred when the terminal is
// larger: characters, colours through the palette and DAC, the blink attribute in the screen's
// phase, and the BIOS cursor.
void compose_text_screen(const TextScreen& screen, TtyFrame& frame);

// Fills `frame` with `picture` as U+2580 cells (upper pixel in the foreground, lower in the
// background), in the 4:3 shape of the monitor, scaled down to fit and centred.
void compose_picture(const Picture& picture, TtyFrame& frame);

}  // namespace pc

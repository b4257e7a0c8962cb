// SPDX-License-Identifier: MIT
// What the terminal should show of the machine: a text mode cell for cell, a graphics mode as
// half-block pixels scaled down to the terminal.
#pragma once

#include "platform/frontend/tty_screen.h"
#include "platform/machine/machine_state.h"
#include "platform/video/renderer.h"

namespace pc {

// Whether the adapter shows a text mode now.
bool showing_text_mode(const MachineState& m);

// Fills `frame` (already sized to the terminal) with the text screen, centred when the terminal is
// larger: characters, colours through the palette and DAC, the blink attribute in phase
// `blink_on`, and the BIOS cursor.
void compose_text_screen(const MachineState& m, bool blink_on, TtyFrame& frame);

// Fills `frame` with `picture` as U+2580 cells (upper pixel in the foreground, lower in the
// background), in the 4:3 shape of the monitor, scaled down to fit and centred.
void compose_picture(const Picture& picture, TtyFrame& frame);

}  // namespace pc

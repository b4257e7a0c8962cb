// SPDX-License-Identifier: MIT
// Colours on a terminal: 24-bit where the terminal says it has them, else the nearest entry of the
// xterm 256-colour palette.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

enum class TtyColourDepth : uint8_t { truecolor, palette256 };

// From the value of COLORTERM ("truecolor" or "24bit" mean 24-bit colour); nullptr is 256 colours.
TtyColourDepth tty_colour_depth(const char* colorterm);

// The nearest colour of the 6x6x6 cube and grey ramp (16-255). The first 16 entries are left out:
// terminals theme them, so they would not show the PC's colours.
uint8_t nearest_xterm_colour(uint32_t rgb);

// Appends the SGR sequence that sets the foreground and background to `fg` and `bg` (0xRRGGBB).
void append_colour_sgr(std::string& out, TtyColourDepth depth, uint32_t fg, uint32_t bg);

}  // namespace pc

// SPDX-License-Identifier: MIT
// What the console's files share among themselves, and the pure rules their tests check.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace console {

// The BIOS cursor of page 0 as (row, column), 1-based.
std::pair<int, int> bios_cursor();

// The text attribute of a colour pair: background 8-15 shows as the value minus 8, foreground
// 16-31 is the colour minus 16, blinking.
constexpr uint8_t text_attribute(int foreground, int background) {
  return static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15) | (foreground >= 16 ? 0x80 : 0));
}

// The failure a printer status byte (int 17h AH) stands for, or 0 when the printer took the byte.
int printer_failure(uint8_t status);

// Splits text file lines one byte at a time: a CR ends a line and an LF right after it is
// skipped; an LF elsewhere is part of the line, and so is a CR right after such an LF; code 0 is
// dropped.
struct LineSplitter {
  bool skip_lf = false;     // a line ended with CR: an LF next is skipped before the next line
  bool cr_is_text = false;  // the last byte kept was an LF that belongs to the line
};
// Feeds one byte of a line (the caller skips the LF after a line's CR); true when it ended the line.
bool split_byte(LineSplitter& splitter, uint8_t byte, std::string& line);

}  // namespace console

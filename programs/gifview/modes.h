// SPDX-License-Identifier: MIT
// The eleven graphics modes, what the adapter offers of them, the mode specifications and lock of
// the command line, and the choice of a mode for each picture.
#pragma once

#include <array>
#include <cstdint>

#include "programs/gifview/picture_state.h"

namespace gifview {

struct ModeRow {
  char name[8];
  uint16_t width, height, colours;
  uint16_t mode_number, extra;  // changeable from the command line
};

// The rows as every run starts with them; a run changes its own copy (ViewerRun::mode_table).
using ModeTable = std::array<ModeRow, kModeRows>;
extern const ModeTable kStartModeTable;

enum : uint16_t {
  kVga200 = 0,
  kVga350,
  kVga400,
  kVga480,
  kVga512,
  kVga600,
  kEga350,
  kEga480,
  kEga600,
  kEga720,
  kEga768
};

// Which rows the adapter offers, from the video BIOS.
void detect_adapter();
// A mode specification ("VGA480,0X2E[,extra]") or, with `lock`, a lock ("LVGA480") as typed
// after the slash, upper-cased. Errors end the program.
void take_mode_spec(const char* text, bool lock);
// Base 16 after "0X", else 10; stops at NUL or ",".
uint16_t parse_number(const char* text);
// After all arguments: refuses an adapter without enough video memory; applies /E.
void startup_check();

// 256 or 16 colours for the picture whose header was just read (sets vga256).
void decide_colour_depth();
// 0 a new picture, +1 the next larger mode, -1 the next smaller. 1 when a row was chosen.
int choose_mode(int direction);
// Derives the display fields from mode_index; with `show` the adapter is switched to the mode.
void apply_mode(bool show);

// What the bank is wanted for decides the Tseng register value.
enum class BankUse : uint8_t {
  write,       // the 256-colour line writer, and the copy to a 16-colour screen
  planar,      // the 16-colour line writer
  read_write,  // the copy to a 256-colour screen and reading the screen back
};
void select_bank(uint16_t bank, BankUse use);

}  // namespace gifview

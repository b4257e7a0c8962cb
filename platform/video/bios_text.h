// SPDX-License-Identifier: MIT
// The video BIOS's cursor and character services (functions 01h-03h, 05h-0Ah, 0Eh, 13h).
#pragma once

#include <cstdint>

#include "platform/machine/machine_state.h"

namespace pc {

void bios_set_cursor_shape(MachineState& m, uint16_t shape);
void bios_set_cursor(MachineState& m, uint8_t page, uint8_t row, uint8_t column);
uint16_t bios_cursor_position(const MachineState& m, uint8_t page);
void bios_select_page(MachineState& m, uint8_t page);

// Writes `count` characters from the cursor on (which stays); `keep_attr` for function 0Ah in
// text modes. In graphics modes `attr` is the colour.
void bios_write_char(MachineState& m, uint8_t ch, uint8_t attr, uint8_t page, uint16_t count, bool keep_attr);

// Functions 06h and 07h: lines 0 (or more than the window holds) clears the window.
void bios_scroll(MachineState& m, bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                 uint8_t bottom, uint8_t right);

// Function 08h: character in the low byte, attribute in the high byte (0 in graphics modes).
uint16_t bios_read_char(const MachineState& m, uint8_t page);

// Function 0Eh: BEL sounds the speaker, BS, LF and CR move the cursor, the last line scrolls.
void bios_teletype(MachineState& m, uint8_t ch, uint8_t colour);

// Function 13h: the string at linear address `text` (characters, or character-attribute pairs).
void bios_write_string(MachineState& m, uint8_t flags, uint8_t attr, uint8_t page, uint8_t row,
                       uint8_t column, uint32_t text, uint16_t length);

}  // namespace pc

// SPDX-License-Identifier: MIT
// What the display shows, as the adapter's registers decide it: the one place that decodes them
// for the renderer, the front ends' port, the snapshots and the frame watch.
#pragma once

#include <cstdint>
#include <span>

#include "platform/machine/machine_state.h"

namespace pc {

// The CRT controller's start address, in its own units (character cells in text, bytes of a plane
// in the planar modes, doublewords in the 256-colour modes), with the high bits the SVGA keeps in
// CRTC 33h (bits 16-17).
uint32_t displayed_start(const MachineState& m);

// The text page shown: the address in memory of its first cell. Its cells run on from there and
// wrap within the mode's 32 KiB of text memory (`text_cell_address`). A graphics mode's is the
// start of text memory.
uint32_t text_page_address(const MachineState& m);
uint32_t text_cell_address(const MachineState& m, uint32_t cell);

// The hardware cursor of a text mode: `cell` counts from the start of the page shown (a cursor
// before the page is far past its end); `shown` is
// false when the CRT controller turns it off (start line bit 5, or a start below the end).
struct TextCursor {
  bool shown = false;
  uint32_t cell = 0;
  unsigned top = 0, bottom = 0;  // its scan lines in the cell
};
TextCursor text_cursor(const MachineState& m);
// Attribute bit 7 blinks (else it is a bright background).
bool text_blink_enabled(const MachineState& m);

// The DAC's 256 colours as the adapter holds them: red, green and blue of 6 bits each.
std::span<const uint8_t, 768> dac_colours(const MachineState& m);

// The colour indices of a 256-colour picture as video memory holds them from the start address on,
// width times height bytes, or nullptr (another kind of mode, or a picture running past the end of
// video memory). `packed_pixels_are_picture` tells whether they are the picture as shown, line
// after line with nothing blanked.
const uint8_t* shown_packed_pixels(const MachineState& m);
bool packed_pixels_are_picture(const MachineState& m);

}  // namespace pc

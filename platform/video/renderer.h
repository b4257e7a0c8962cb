// SPDX-License-Identifier: MIT
// The adapter state as an RGB picture, for front ends and snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/machine_state.h"
#include "platform/video/picture.h"

namespace pc {

// Renders the display as it is now. `blink_on` is the phase of the cursor and blink attribute.
void render_display(const MachineState& m, Picture& out, bool blink_on = true);

// The colours of the 256 DAC indices as shown, and whether the display is blanked to its
// overscan colour (for pictures drawn later from a copy of the packed pixels).
void packed_colours(const MachineState& m, uint32_t out[256]);
bool display_blanked(const MachineState& m);

// One text-mode cell's colours as the adapter shows them (palette registers and DAC applied).
uint32_t text_colour_rgb(const MachineState& m, uint8_t colour_index);

// Writes the picture as a PNG file. Returns false with errno set on failure.
bool write_png(const Picture& picture, const std::string& path);

}  // namespace pc

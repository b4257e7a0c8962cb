// SPDX-License-Identifier: MIT
// What each kind of display adapter is: its video memory, its modes, and how its BIOS answers the
// detection calls.
#pragma once

#include <cstdint>

#include "platform/machine/options.h"
#include "platform/video/video_state.h"

namespace pc {

struct ModeInfo {
  uint8_t number;
  VideoKind kind;
  uint16_t width, height;  // graphics: pixels; text: columns and rows
  uint8_t char_height;     // font used by the BIOS in this mode (text: on a VGA)
  uint8_t colours_log2;    // 1, 2, 4 or 8 bits a pixel (text: 4)
  uint16_t scan_lines;     // lines on the monitor (a 200-line mode is scanned twice)
  uint8_t svga;            // only on the SVGA adapters
};

// The mode of that number on that adapter, or nullptr when its BIOS does not know it.
const ModeInfo* find_mode(AdapterKind adapter, uint8_t number);

// Video memory of the adapter in bytes (all planes together).
uint32_t adapter_memory(AdapterKind adapter);

bool adapter_has_dac(AdapterKind adapter);       // VGA, MCGA and SVGA: palette through the DAC
bool adapter_is_vga_class(AdapterKind adapter);  // VGA BIOS: display combination, functionality
bool adapter_is_ega(AdapterKind adapter);
bool adapter_is_mono(AdapterKind adapter);

// The display combination code of the active display (1A00h), 0 when the BIOS lacks the call.
uint8_t display_combination_code(AdapterKind adapter);

// The memory code of the EGA information call (12h, BL=10h), or -1 when the BIOS lacks the call.
int ega_memory_code(AdapterKind adapter);

// The 16-byte static functionality table of the adapter's BIOS.
void static_functionality_table(AdapterKind adapter, uint8_t out[16]);

// Vertical refresh rate of a mode on an adapter, in 1/100 Hz.
uint16_t refresh_rate_centihz(AdapterKind adapter, const ModeInfo& mode);

}  // namespace pc

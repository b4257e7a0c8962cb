// SPDX-License-Identifier: MIT
// Processor accesses to video memory through the window at A0000h: the graphics controller's
// write modes, read modes and latches, the sequencer's map mask and chain-4, and the banks.
#pragma once

#include <cstdint>

#include "platform/machine/machine_state.h"

namespace pc {

uint8_t vga_read(VideoState& v, uint32_t linear);
void vga_write(VideoState& v, uint32_t linear, uint8_t value);

// Recomputes what the access path derives from the registers (memory path, window, banks, the
// plain-write shortcut). Called after every register write that can change them.
void update_memory_path(MachineState& m);

// Bank offsets (in plane bytes for planar modes, in bytes for packed modes) from the bank register
// of the adapter: Tseng style port 3CDh, or Paradise graphics controller register 09h.
void update_banks(MachineState& m);

}  // namespace pc

// SPDX-License-Identifier: MIT
// The ZSoft PCX writer: four one-bit planes of the 16-colour screen, run-length encoded
// (formats/pcx_runs): runs go on across the plane ends of a scan line but stop at its end, since
// readers decode a scan line at a time, as the format asks.
#pragma once

#include <cstdint>

#include "programs/gifview/export/save_commands.h"

namespace gifview {

// The 128-byte header for a screen `bytes_per_line` bytes a plane line wide and `lines` tall.
void pcx_header(uint8_t out[128], uint16_t bytes_per_line, uint16_t lines);

SaveResult write_pcx(char* name, bool full_size);

}  // namespace gifview

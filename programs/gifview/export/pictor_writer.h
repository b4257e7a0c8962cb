// SPDX-License-Identifier: MIT
// The PC Paint / Pictor writer: the whole picture from the bottom row up, in blocks of up to 8000
// bytes packed with an escape byte chosen per block.
#pragma once

#include <cstdint>

#include "programs/gifview/export/save_commands.h"

namespace gifview {

// Packs `count` (at most 8000) bytes into `out` with its 5-byte block header (length, unpacked
// length, escape byte); returns the bytes put into `out`, at most 8100.
uint16_t pack_pictor_block(const uint8_t* data, uint16_t count, uint8_t* out);

SaveResult write_pictor(char* name);

}  // namespace gifview

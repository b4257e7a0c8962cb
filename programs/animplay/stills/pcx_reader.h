// SPDX-License-Identifier: MIT
// PCX pictures: the header, the palette of the file (or a fixed one for 1 and 2 bits), and the
// run-length coded rows, drawn into the off-screen bitmap.
#pragma once

#include <cstdint>

#include "formats/pcx_runs.h"
#include "programs/animplay/stills/picture_info.h"

namespace animplay {

inline constexpr int pcx_ok = 0;
inline constexpr int pcx_bad_header = 1;  // also a size hook's refusal
inline constexpr int pcx_no_memory = 2;
inline constexpr int pcx_no_palette = 3;  // 8 bits without the 256-colour palette at the end

int read_pcx(uint16_t handle, PictureInfo& info, uint8_t* palette, SizeHook size_hook);

// The run-length state of formats/pcx_runs, over the file's bytes through the read buffer.
using formats::PcxRun;
using formats::start_pcx_row;
uint8_t fetch_pcx_byte(uint16_t handle, PcxRun& run);

}  // namespace animplay

// SPDX-License-Identifier: MIT
// PCX pictures: the header, the palette of the file (or a fixed one for 1 and 2 bits), and the
// run-length coded rows, drawn into the off-screen bitmap.
#pragma once

#include <cstdint>

#include "programs/animplay/stills/picture_info.h"

namespace animplay {

inline constexpr int pcx_ok = 0;
inline constexpr int pcx_bad_header = 1;  // also a size hook's refusal
inline constexpr int pcx_no_memory = 2;
inline constexpr int pcx_no_palette = 3;  // 8 bits without the 256-colour palette at the end

int read_pcx(uint16_t handle, PictureInfo& info, uint8_t* palette, SizeHook size_hook);

// The run-length state: count and value start afresh with each row; once a read has failed, the
// rest of the picture is zeros and the file is not asked again.
struct PcxRun {
  int count = 0;
  uint8_t value = 0;
  bool ended = false;
};
void start_pcx_row(PcxRun& run);
uint8_t fetch_pcx_byte(uint16_t handle, PcxRun& run);

}  // namespace animplay

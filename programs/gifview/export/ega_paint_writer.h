// SPDX-License-Identifier: MIT
// The EGA Paint (RIX) screen writer: the 16 palette registers, then four planes uncompressed.
#pragma once

namespace gifview {

int write_ega_paint(char* name, int full_size);

}  // namespace gifview

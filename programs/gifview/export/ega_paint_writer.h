// SPDX-License-Identifier: MIT
// The EGA Paint (RIX) screen writer: the 16 palette registers, then four planes uncompressed.
#pragma once

#include "programs/gifview/export/save_commands.h"

namespace gifview {

SaveResult write_ega_paint(char* name, bool full_size);

}  // namespace gifview

// SPDX-License-Identifier: MIT
// The GIF writer of the shown picture: the whole picture from the save block, gathered chunk by
// chunk when the block cannot hold it all.
#pragma once

#include "programs/gifview/export/save_commands.h"

namespace gifview {

// 0, or -5 when the code tables cannot be had.
SaveResult write_gif(char* name, bool interlaced);

}  // namespace gifview

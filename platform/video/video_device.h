// SPDX-License-Identifier: MIT
// The video adapter as a device of the machine (machine/device.h).
#pragma once

#include "platform/machine/device.h"

namespace pc {

extern const Device kVideoAdapter;

// The memory map of this process takes the adapter's window afresh (at a program's end: the child
// may have set another mode).
void publish_video_window();

}  // namespace pc

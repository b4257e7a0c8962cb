// SPDX-License-Identifier: MIT
// The frame watch: what the display shows at each vertical retrace, as events and PNG files.
#pragma once

#include <cstdint>

#include "platform/machine/device.h"

namespace pc {

// The next retrace to look at, or kNever when the watch is off.
uint64_t frame_watch_next_deadline();

// At a safe point: when a retrace has begun since the last look and the picture is new, log it.
void frame_watch_step(uint64_t now);

// Once the machine has stopped, before it goes: every frame looked at is written down.
void frame_watch_finish();
// The frame watch as a device of the machine: its close is frame_watch_finish.
extern const Device kFrameWatch;

}  // namespace pc

// SPDX-License-Identifier: MIT
// The input status register's vertical retrace and display-enable bits, from the machine clock.
//
// Frame n begins with its vertical retrace at clock floor(n * 1193182 / rate). A frame has the
// mode's total lines: 2 lines of retrace, the back porch, the active lines, the front porch. Bit 3
// is set during the retrace, bit 0 ("display disabled") outside the active lines. Horizontal
// blanking is not shown in bit 0, so a polling loop sees at most three changes a frame.
#pragma once

#include <cstdint>

#include "platform/video/video_state.h"

namespace pc {

inline constexpr uint8_t kStatusDisplayOff = 0x01;
inline constexpr uint8_t kStatusRetrace = 0x08;

// Clock at which frame n begins, and the frame a clock falls in.
uint64_t frame_start(const VideoState& v, uint64_t n);
uint64_t frame_index_at(const VideoState& v, uint64_t clock);

// The status bits at a machine clock.
uint8_t status_at(const VideoState& v, uint64_t clock);

// The first clock after `clock` at which the status bits change.
uint64_t next_status_change(const VideoState& v, uint64_t clock);

// A read of the input status register by the running program (port 3DAh or 3BAh): a program that
// does nothing but re-read it waits, without host CPU, for the next change.
uint8_t read_input_status(VideoState& v);

}  // namespace pc

// SPDX-License-Identifier: MIT
// The intro animation, drawn procedurally: ten seconds at 70 frames a second that end
// where they began, with colour-cycled rings behind a bouncing title, a ball rolling in front of
// a little television between channels (static, NO SIGNAL) and a scroller.
#pragma once

#include <vector>

#include "disk/intro/lpf_encoder.h"

namespace intro {

inline constexpr int kFrames = 700;

lpf::Frame intro_frame(int k);
std::vector<lpf::Frame> intro_frames();
// Palette, cycle ranges and rate of the intro; it has a valid last delta.
lpf::FileOptions intro_options();

}  // namespace intro

// SPDX-License-Identifier: MIT
// The module's instruments, synthesised: the pitch of a sample played at period P is
// 3546895 / P samples a second, so a looped wave of 32 samples at A-2 (period 254) sounds at 436 Hz.
#pragma once

#include "disk/music/mod_file.h"

namespace music {

ModSample square_lead();     // a looped 32-sample square wave with a softened edge
ModSample saw_bass();        // a looped 64-sample saw wave, an octave below the lead
ModSample plucked_string();  // a decaying string (Karplus-Strong) at the lead's pitch, played once
ModSample kick_drum();       // a falling sine
ModSample snare_drum();      // noise over a short tone
ModSample hi_hat();          // short bright noise

}  // namespace music

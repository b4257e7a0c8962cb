// SPDX-License-Identifier: MIT
// The issue's own tune: A minor, 125 beats a minute, four bars of Am F C G to a pattern, bass,
// a square lead, a plucked arpeggio and drums; the intro plays once, the rest loops.
#pragma once

#include "disk/music/mod_file.h"

namespace music {

Module compose_module();

}  // namespace music

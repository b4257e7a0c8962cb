// SPDX-License-Identifier: MIT
// The hardware palette: the DAC in 256-colour and large 16-colour modes, the 16 palette registers
// otherwise; and blanking the display while modes and colours change.
#pragma once

namespace gifview {

void load_palette();
void blank_display();
void unblank_display();

}  // namespace gifview

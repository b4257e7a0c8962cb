// SPDX-License-Identifier: MIT
// Which pixel value each colour index becomes, and which colours the hardware palette holds: the
// picture's own palette in 256-colour modes, a reduction to 16 EGA registers otherwise.
#pragma once

#include <cstdint>

namespace gifview {

struct EgaLevels {
  uint8_t red, green, blue;  // 0..3 each
};

EgaLevels ega_levels(uint8_t ega_value);
// The EGA value (00rgbRGB) nearest to an 8-bit colour, component by component.
uint8_t ega_value_of(const uint8_t rgb[3]);

// Run once per image before it is decoded, for n = pic.color_count colours. Returns the number of
// distinct EGA values in a 16-colour mode, pic.color_count in a 256-colour mode.
int map_colours(int n);

}  // namespace gifview

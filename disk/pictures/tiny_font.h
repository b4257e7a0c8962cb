// SPDX-License-Identifier: MIT
// A 5x7 bitmap font of capitals, digits and a few signs, for the titles drawn into the pictures.
#pragma once

#include <cstdint>

namespace pictures {

// Seven rows of five bits (bit 4 is the left column) for `c`, or nullptr for a character the
// font lacks (shown as a blank).
const uint8_t* glyph(char c);

}  // namespace pictures

// SPDX-License-Identifier: MIT
// The orientation a camera writes into a JPEG's EXIF block (tag 0112h of the first image file
// directory), and the picture turned as it says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/quantise.h"

namespace formats {

// 1 to 8 as EXIF numbers them; 1 (as stored) when the file has no orientation or a bad one. Reads
// the JPEG's markers up to the start of its scan, never past `size`.
uint16_t jpeg_exif_orientation(const uint8_t* jpeg, std::size_t size);

// The picture as it is to be seen: 2 mirrored, 3 turned half round, 4 flipped, 5 transposed,
// 6 turned a quarter clockwise, 7 transversed, 8 a quarter anticlockwise.
RgbPicture oriented(const RgbPicture& picture, uint16_t orientation);

}  // namespace formats

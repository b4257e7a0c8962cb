// SPDX-License-Identifier: MIT
#include "formats/exif_orientation.h"

#include <cstring>

namespace formats {
namespace {

uint16_t read16(const uint8_t* p, bool big_endian) {
  return big_endian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t read32(const uint8_t* p, bool big_endian) {
  return big_endian ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                    : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The orientation in an EXIF block ("Exif\0\0" and a TIFF header), or 1.
uint16_t orientation_in_exif(const uint8_t* exif, std::size_t size) {
  if (size < 14 || std::memcmp(exif, "Exif\0\0", 6) != 0) return 1;
  const uint8_t* tiff = exif + 6;
  const std::size_t tiff_size = size - 6;
  bool big_endian = false;
  if (std::memcmp(tiff, "MM", 2) == 0) {
    big_endian = true;
  } else if (std::memcmp(tiff, "II", 2) != 0) {
    return 1;
  }
  if (read16(tiff + 2, big_endian) != 42) return 1;
  const uint32_t ifd = read32(tiff + 4, big_endian);
  if (ifd > tiff_size || tiff_size - ifd < 2) return 1;
  const uint16_t entries = read16(tiff + ifd, big_endian);
  for (uint32_t i = 0; i < entries; ++i) {
    const std::size_t at = std::size_t{ifd} + 2 + 12 * std::size_t{i};
    if (at + 12 > tiff_size) return 1;
    const uint8_t* entry = tiff + at;
    if (read16(entry, big_endian) != 0x0112) continue;
    // A SHORT, one of them, held in the entry itself.
    if (read16(entry + 2, big_endian) != 3 || read32(entry + 4, big_endian) != 1) return 1;
    const uint16_t value = read16(entry + 8, big_endian);
    return value >= 1 && value <= 8 ? value : uint16_t{1};
  }
  return 1;
}

}  // namespace

uint16_t jpeg_exif_orientation(const uint8_t* jpeg, std::size_t size) {
  if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 1;
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (jpeg[at] != 0xFF) return 1;
    const uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // the scan: no EXIF block comes after it
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (length < 2 || at + 2 + length > size) return 1;
    if (marker == 0xE1) {
      const uint16_t found = orientation_in_exif(jpeg + at + 4, length - 2);
      if (found != 1) return found;
    }
    at += 2 + length;
  }
  return 1;
}

RgbPicture oriented(const RgbPicture& picture, uint16_t orientation) {
  if (orientation < 2 || orientation > 8) return picture;
  const std::size_t w = picture.width, h = picture.height;
  const bool turned = orientation >= 5;
  RgbPicture out;
  out.width = turned ? picture.height : picture.width;
  out.height = turned ? picture.width : picture.height;
  out.rgb.resize(picture.rgb.size());
  const std::size_t ow = out.width, oh = out.height;
  for (std::size_t y = 0; y < oh; ++y) {
    for (std::size_t x = 0; x < ow; ++x) {
      std::size_t sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      std::memcpy(&out.rgb[3 * (y * ow + x)], &picture.rgb[3 * (sy * w + sx)], 3);
    }
  }
  return out;
}

}  // namespace formats

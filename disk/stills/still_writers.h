// SPDX-License-Identifier: MIT
// Small writers of the still pictures on the disk: an ILBM of 8 planes with byte runs,
// its colour map and colour cycling ranges, and a PCX of 256 colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stills_disk {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// A 320x200 picture of palette indices.
struct Picture {
  static constexpr int kWidth = 320, kHeight = 200;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
  Rgb palette[256] = {};
  uint8_t& at(int x, int y) { return pixels[y * kWidth + x]; }
};

// A "CRNG" range as the file stores it: the rate in 1/16384 steps per 60th of a second.
struct CyclingRange {
  uint16_t rate = 0;
  bool reverse = false;
  uint8_t low = 0, high = 0;
};

bool write_ilbm(const std::string& path, const Picture& picture, const std::vector<CyclingRange>& ranges);
bool write_pcx(const std::string& path, const Picture& picture);

}  // namespace stills_disk

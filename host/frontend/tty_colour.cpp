// SPDX-License-Identifier: MIT
#include "host/frontend/tty_colour.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int red(uint32_t rgb) {
  return (rgb >> 16) & 0xFF;
}
int green(uint32_t rgb) {
  return (rgb >> 8) & 0xFF;
}
int blue(uint32_t rgb) {
  return rgb & 0xFF;
}

// The cube level nearest to one component.
int nearest_level(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

// A distance weighted by how the eye sees red and blue depending on the mean red ("redmean").
int distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  const int mean_red = (r1 + r2) / 2;
  const int dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return (((512 + mean_red) * dr * dr) >> 8) + 4 * dg * dg + (((767 - mean_red) * db * db) >> 8);
}

void append_number(std::string& out, int value) {
  char digits[4];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

void append_one(std::string& out, TtyColourDepth depth, bool foreground, uint32_t rgb) {
  out += foreground ? "38;" : "48;";
  if (depth == TtyColourDepth::truecolor) {
    out += "2;";
    append_number(out, red(rgb));
    out += ';';
    append_number(out, green(rgb));
    out += ';';
    append_number(out, blue(rgb));
  } else {
    out += "5;";
    append_number(out, nearest_xterm_colour(rgb));
  }
}

}  // namespace

TtyColourDepth tty_colour_depth(const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return TtyColourDepth::truecolor;
  }
  return TtyColourDepth::palette256;
}

uint8_t nearest_xterm_colour(uint32_t rgb) {
  const int r = red(rgb), g = green(rgb), b = blue(rgb);
  const int cr = nearest_level(r), cg = nearest_level(g), cb = nearest_level(b);
  const int cube_distance = distance(r, g, b, kCubeLevels[cr], kCubeLevels[cg], kCubeLevels[cb]);
  // Greys 232-255 are 8, 18, ..., 238.
  const int mean = (r + g + b) / 3;
  const int grey_step = mean < 8 ? 0 : mean > 238 ? 23 : (mean - 8 + 5) / 10;
  const int grey = 8 + grey_step * 10;
  const int grey_distance = distance(r, g, b, grey, grey, grey);
  if (grey_distance < cube_distance) return static_cast<uint8_t>(232 + grey_step);
  return static_cast<uint8_t>(16 + 36 * cr + 6 * cg + cb);
}

void append_colour_sgr(std::string& out, TtyColourDepth depth, uint32_t fg, uint32_t bg) {
  out += "\x1b[";
  append_one(out, depth, true, fg);
  out += ';';
  append_one(out, depth, false, bg);
  out += 'm';
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// What the viewer's screen should show: GIF files decoded by giflib (an independent decoder), PNG
// snapshots read back, and the colours the adapter shows for a palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gifview_e2e {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A picture as the file describes it: the logical screen with every image placed, as colour
// indices, and the colours of those indices.
struct GifPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> index;  // screen_width x screen_height, 0 where no image lies
  std::vector<bool> covered;   // an image lies there
  std::vector<Rgb> colours;    // the table the indices refer to (global, or the first local)
  bool ok = false;
};
GifPicture read_gif(const std::string& path);

struct Snapshot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  bool ok = false;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Snapshot read_png(const std::string& path);

// A component as the DAC holds it (8-bit value / 4) and the snapshot shows it.
uint8_t dac_shown(uint8_t component);
// An 8-bit component reduced to its EGA level (0..3) and shown.
uint8_t ega_shown(uint8_t component);

// Compares the snapshot with the picture shown from its top-left corner, scrolled `scroll` lines,
// and returns the number of differing pixels (reporting the first few through gtest).
// kind "256": every pixel is its palette entry; "16": each colour at its EGA levels; "2": black
// and grey; "reduced": every colour an exact or nearest one of at most 16 registers.
int compare_screen(const GifPicture& gif, const Snapshot& shot, const std::string& kind, int scroll = 0,
                   int scale_x = 1, int scale_y = 1);

}  // namespace gifview_e2e

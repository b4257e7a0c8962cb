// SPDX-License-Identifier: MIT
// Drawing on an indexed canvas for the pictures: rectangles, polygons, ellipses, lines and
// isometric cubes, and palettes built from ramps of shades.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

struct Rgb {
  uint8_t r, g, b;
};
using Palette = std::vector<Rgb>;

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
  uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  void put(int x, int y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = colour;
  }
};

struct Point {
  double x, y;
};

// A picture and the colour table it was drawn for.
struct Picture {
  Canvas canvas;
  Palette palette;
};

// Palette of `ramps` runs of `shades` entries each, every run from its dark to its light colour.
Palette ramp_runs(const std::vector<std::pair<Rgb, Rgb>>& ramps, int shades);

void fill_rect(Canvas& c, int x, int y, int w, int h, uint8_t colour);
// Even-odd scanline fill of a closed polygon.
void fill_polygon(Canvas& c, const std::vector<Point>& points, uint8_t colour);
void fill_ellipse(Canvas& c, double cx, double cy, double rx, double ry, uint8_t colour);
// A line `thickness` pixels wide (round ends).
void draw_line(Canvas& c, Point from, Point to, double thickness, uint8_t colour);
// An isometric cube standing on (x, y) (its bottom corner), `size` along each edge, with the
// colours of its top, left and right faces.
void draw_cube(Canvas& c, double x, double y, double size, uint8_t top, uint8_t left, uint8_t right);

// A small deterministic generator, so every build makes the same pictures.
struct Dice {
  uint32_t state = 12345;
  int roll(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

}  // namespace pictures

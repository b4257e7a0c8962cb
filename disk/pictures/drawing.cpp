// SPDX-License-Identifier: MIT
#include "disk/pictures/drawing.h"

#include <algorithm>
#include <cmath>

namespace pictures {

Palette ramp_runs(const std::vector<std::pair<Rgb, Rgb>>& ramps, int shades) {
  Palette p;
  for (const auto& [dark, light] : ramps) {
    for (int i = 0; i < shades; ++i) {
      const double f = shades == 1 ? 1.0 : i / static_cast<double>(shades - 1);
      const auto mix = [f](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (b - a) * f));
      };
      p.push_back({mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b)});
    }
  }
  return p;
}

void fill_rect(Canvas& c, int x, int y, int w, int h, uint8_t colour) {
  for (int py = std::max(0, y); py < std::min(c.height, y + h); ++py) {
    for (int px = std::max(0, x); px < std::min(c.width, x + w); ++px) c.at(px, py) = colour;
  }
}

void fill_polygon(Canvas& c, const std::vector<Point>& points, uint8_t colour) {
  const std::size_t n = points.size();
  std::vector<double> crossings;
  for (int y = 0; y < c.height; ++y) {
    const double sy = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = points[i], b = points[(i + 1) % n];
      if ((a.y <= sy) != (b.y <= sy)) crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int from = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
      const int to = std::min(c.width - 1, static_cast<int>(std::floor(crossings[i + 1] - 0.5)));
      for (int x = from; x <= to; ++x) c.at(x, y) = colour;
    }
  }
}

void fill_ellipse(Canvas& c, double cx, double cy, double rx, double ry, uint8_t colour) {
  if (rx <= 0 || ry <= 0) return;
  const int top = std::max(0, static_cast<int>(cy - ry)),
            bottom = std::min(c.height - 1, static_cast<int>(cy + ry));
  for (int y = top; y <= bottom; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1) continue;
    const double half = rx * std::sqrt(1 - dy * dy);
    const int from = std::max(0, static_cast<int>(std::ceil(cx - half - 0.5)));
    const int to = std::min(c.width - 1, static_cast<int>(std::floor(cx + half - 0.5)));
    for (int x = from; x <= to; ++x) c.at(x, y) = colour;
  }
}

void draw_line(Canvas& c, Point from, Point to, double thickness, uint8_t colour) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  const int steps = std::max(1, static_cast<int>(length * 2));
  const double r = std::max(0.5, thickness / 2);
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    fill_ellipse(c, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, r, r, colour);
  }
}

void draw_cube(Canvas& c, double x, double y, double size, uint8_t top, uint8_t left, uint8_t right) {
  const double dx = size * 0.866, dy = size * 0.5;
  fill_polygon(c, {{x, y}, {x - dx, y - dy}, {x - dx, y - dy - size}, {x, y - size}}, left);
  fill_polygon(c, {{x, y}, {x + dx, y - dy}, {x + dx, y - dy - size}, {x, y - size}}, right);
  fill_polygon(c, {{x, y - size}, {x - dx, y - dy - size}, {x, y - 2 * dy - size}, {x + dx, y - dy - size}},
               top);
}

}  // namespace pictures

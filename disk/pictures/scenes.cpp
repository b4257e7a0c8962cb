// SPDX-License-Identifier: MIT
#include "disk/pictures/scenes.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

// EGA colour numbers.
enum : uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite
};

constexpr double kPi = 3.14159265358979;

// Shade `f` (0 dark to 1 light) of run `run` of a 256-colour scene.
uint8_t shade(int run, double f) {
  const int s = static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * 31));
  return static_cast<uint8_t>(run * 32 + s);
}

// Two colours mixed in a checkerboard, for the 16-colour scenes' soft edges.
uint8_t dither(int x, int y, uint8_t a, uint8_t b) {
  return (x + y) % 2 == 0 ? a : b;
}

// A band of rows from y0 to y1 going from colour a to colour b through a dithered middle third.
void band(Canvas& c, int y0, int y1, uint8_t a, uint8_t b) {
  for (int y = y0; y < std::min(y1, c.height); ++y) {
    const double f = static_cast<double>(y - y0) / (y1 - y0);
    for (int x = 0; x < c.width; ++x) c.at(x, y) = f < 0.4 ? a : f < 0.7 ? dither(x, y, a, b) : b;
  }
}

// The home computer: a wedge-shaped keyboard case seen from the front and above, with its keys,
// its power light and the floppy slot on the right. (x, y) is the back left corner of the top;
// `run` is the case's run of shades in a 256-colour palette.
void draw_computer(Canvas& c, double x, double y, double s, int run, uint8_t light) {
  const double depth = 110 * s, slant = 40 * s, width = 440 * s, front = 26 * s;
  fill_polygon(c, {{x + slant, y}, {x + slant + width, y}, {x + width, y + depth}, {x, y + depth}},
               shade(run, 0.8));
  fill_rect(c, static_cast<int>(x), static_cast<int>(y + depth), static_cast<int>(width),
            static_cast<int>(front), shade(run, 0.5));
  fill_rect(c, static_cast<int>(x), static_cast<int>(y + depth + front - 3 * s), static_cast<int>(width),
            static_cast<int>(3 * s + 1), shade(run, 0.25));
  // The floppy slot and its button on the right side.
  fill_rect(c, static_cast<int>(x + width - 120 * s), static_cast<int>(y + depth + 9 * s),
            static_cast<int>(90 * s), static_cast<int>(5 * s), shade(run, 0.1));
  fill_rect(c, static_cast<int>(x + width - 26 * s), static_cast<int>(y + depth + 8 * s),
            static_cast<int>(10 * s), static_cast<int>(7 * s), shade(run, 0.35));
  // Five rows of keys, the function keys at the back, the space bar in front.
  for (int row = 0; row < 6; ++row) {
    const double ky = y + (10 + row * 16) * s, shift = slant * (1 - (ky - y) / depth);
    const double kh = (row == 0 ? 8 : 12) * s;
    const int keys = row == 0 ? 10 : row == 5 ? 1 : 14;
    const double kw = row == 0 ? 24 * s : row == 5 ? 180 * s : 20 * s;
    const double start = x + shift + (row == 5 ? 110 : 20 + (row % 2) * 6) * s;
    for (int k = 0; k < keys; ++k) {
      const double kx = start + k * (kw + 4 * s);
      fill_rect(c, static_cast<int>(kx), static_cast<int>(ky + 2 * s), static_cast<int>(kw),
                static_cast<int>(kh), shade(run, 0.35));
      fill_rect(c, static_cast<int>(kx), static_cast<int>(ky), static_cast<int>(kw - s),
                static_cast<int>(kh - s), shade(run, 0.95));
    }
    if (row > 0 && row < 5) {  // the cursor and number keys
      for (int k = 0; k < 4; ++k) {
        const double kx = x + shift + (350 + k * 20) * s;
        fill_rect(c, static_cast<int>(kx), static_cast<int>(ky + 2 * s), static_cast<int>(16 * s),
                  static_cast<int>(kh), shade(run, 0.35));
        fill_rect(c, static_cast<int>(kx), static_cast<int>(ky), static_cast<int>(15 * s),
                  static_cast<int>(kh - s), shade(run, 0.9));
      }
    }
  }
  fill_rect(c, static_cast<int>(x + 20 * s), static_cast<int>(y + depth + 10 * s), static_cast<int>(12 * s),
            static_cast<int>(4 * s), light);
  fill_rect(c, static_cast<int>(x + 40 * s), static_cast<int>(y + depth + 10 * s), static_cast<int>(12 * s),
            static_cast<int>(4 * s), light);
}

// A four-pointed glint, the poster's glitter.
void glint(Canvas& c, int x, int y, int size, int run) {
  for (int d = -size; d <= size; ++d) {
    const double f = 1 - std::abs(d) / static_cast<double>(size + 1);
    c.put(x + d, y, shade(run, f));
    c.put(x, y + d, shade(run, f));
  }
}

}  // namespace

Picture amiga_poster() {
  Picture p{Canvas(640, 480), ramp_runs({{{20, 0, 50}, {235, 130, 230}},
                                         {{90, 80, 60}, {250, 240, 215}},
                                         {{0, 0, 25}, {70, 60, 190}},
                                         {{120, 70, 0}, {255, 255, 210}},
                                         {{60, 0, 0}, {255, 70, 40}},
                                         {{0, 40, 60}, {170, 255, 255}},
                                         {{10, 10, 10}, {120, 120, 130}},
                                         {{0, 0, 0}, {255, 255, 255}}},
                                        32)};
  Canvas& c = p.canvas;
  constexpr int horizon = 320;
  for (int y = 0; y < horizon; ++y) {
    for (int x = 0; x < c.width; ++x) c.at(x, y) = shade(0, y / static_cast<double>(horizon));
  }
  // A shining floor that mirrors the sky, with lines running to the horizon.
  for (int y = horizon; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) c.at(x, y) = shade(2, 1 - (y - horizon) / 200.0);
  }
  for (int k = -12; k <= 12; ++k)
    draw_line(c, {320.0 + k * 8, horizon}, {320.0 + k * 90, 480}, 1, shade(5, 0.7));
  for (double d = 1; d < 40; d *= 1.5) {
    const int y = horizon + static_cast<int>(d * 4);
    draw_line(c, {0, static_cast<double>(y)}, {640, static_cast<double>(y)}, 1, shade(5, 0.5 + d / 80));
  }
  // A ringed planet low in the sky.
  fill_ellipse(c, 500, 150, 60, 60, shade(4, 0.6));
  fill_ellipse(c, 485, 135, 40, 40, shade(4, 0.8));
  fill_ellipse(c, 475, 125, 18, 18, shade(4, 0.95));
  for (double t = 0; t < 2 * kPi; t += 0.002) {
    const double rx = 110 * std::cos(t), ry = 22 * std::sin(t);
    if (ry < 0 && rx * rx / 3600 + 0 < 1 && std::abs(rx) < 60) continue;  // behind the planet
    for (int w = 0; w < 6; ++w)
      c.put(static_cast<int>(500 + rx * (1 + w * 0.02)), static_cast<int>(150 + ry + w * 0.4),
            shade(3, 0.6 + w * 0.06));
  }
  Dice dice;
  for (int i = 0; i < 260; ++i) {
    const int x = dice.roll(640), y = dice.roll(horizon - 10);
    c.put(x, y, shade(3, 0.7 + dice.roll(10) / 30.0));
  }
  for (int i = 0; i < 40; ++i) glint(c, dice.roll(640), 70 + dice.roll(240), 3 + dice.roll(6), 3);
  // The machine, its mirror image on the floor, and glitter on its edges.
  draw_computer(c, 100, 300, 1, 1, shade(4, 1));
  for (int y = 436; y < 480; ++y) {
    for (int x = 100; x < 540; ++x) {
      if ((x + y) % 3 == 0) c.at(x, y) = shade(1, 0.25 - (y - 436) / 200.0);
    }
  }
  for (int x = 140; x < 580; x += 37) glint(c, x, 300, 7, 3);
  glint(c, 100, 410, 9, 3);
  glint(c, 540, 436, 9, 3);
  return p;
}

Picture amiga_at_night() {
  Picture p{Canvas(800, 600), ramp_runs({{{0, 0, 15}, {45, 45, 115}},
                                         {{90, 80, 60}, {250, 240, 215}},
                                         {{40, 20, 5}, {205, 135, 65}},
                                         {{80, 60, 0}, {255, 250, 200}},
                                         {{60, 0, 0}, {170, 0, 0}},
                                         {{20, 20, 25}, {200, 200, 210}},
                                         {{0, 10, 40}, {210, 225, 255}},
                                         {{0, 0, 0}, {255, 255, 255}}},
                                        32)};
  Canvas& c = p.canvas;
  constexpr int desk = 420;
  Dice dice;
  for (int y = 0; y < desk; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // The wallpaper's grain catches the lamp's light.
      const double lamp = std::max(0.0, 1 - std::hypot(x - 690, y - 250) / 420);
      c.at(x, y) = shade(0, 0.3 + 0.7 * lamp + (dice.roll(5) - 2) / 40.0);
    }
  }
  // The window with the moon and a few stars.
  fill_rect(c, 40, 40, 260, 220, shade(5, 0.3));
  fill_rect(c, 50, 50, 240, 200, shade(6, 0.1));
  for (int i = 0; i < 60; ++i)
    c.put(50 + dice.roll(240), 50 + dice.roll(200), shade(6, 0.6 + dice.roll(12) / 30.0));
  fill_ellipse(c, 200, 110, 34, 34, shade(6, 1));
  fill_ellipse(c, 214, 100, 30, 30, shade(6, 0.1));
  fill_rect(c, 167, 50, 6, 200, shade(5, 0.3));
  fill_rect(c, 50, 147, 240, 6, shade(5, 0.3));
  // The desk, its grain, and the lamp's light on it.
  for (int y = desk; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const double grain = 0.08 * std::sin(x / 37.0 + std::sin(y / 9.0) * 2);
      const double lamp = std::max(0.0, 1 - std::hypot((x - 640) * 0.6, y - 470) / 300);
      c.at(x, y) = shade(2, 0.25 + grain + 0.6 * lamp + (dice.roll(5) - 2) / 40.0);
    }
  }
  // The lamp.
  fill_polygon(c, {{660, 440}, {700, 440}, {690, 430}, {670, 430}}, shade(5, 0.4));
  draw_line(c, {680, 432}, {640, 300}, 6, shade(5, 0.5));
  draw_line(c, {640, 300}, {700, 220}, 6, shade(5, 0.5));
  fill_polygon(c, {{670, 200}, {740, 210}, {760, 260}, {690, 250}}, shade(5, 0.6));
  fill_ellipse(c, 725, 255, 30, 8, shade(3, 1));
  // The monitor showing the picture menu: ten titles in a column, the first on the red bar, and the
  // issue's name on each side.
  fill_rect(c, 330, 100, 340, 280, shade(1, 0.7));
  fill_rect(c, 336, 106, 328, 268, shade(1, 0.55));
  fill_rect(c, 350, 120, 300, 225, shade(7, 0));
  fill_rect(c, 450, 380, 100, 20, shade(1, 0.5));
  fill_rect(c, 420, 400, 160, 20, shade(1, 0.6));
  const double cell_w = 300 / 80.0, cell_h = 225 / 25.0;
  const auto cells = [&](int row, int column, int count, uint8_t colour) {
    fill_rect(c, static_cast<int>(350 + (column - 1) * cell_w),
              static_cast<int>(120 + (row - 1) * cell_h + 2), static_cast<int>(count * cell_w),
              static_cast<int>(cell_h - 4), colour);
  };
  cells(3, 30, 19, shade(4, 1));
  for (int title = 1; title <= 10; ++title) cells(2 * title + 1, 32, 15, shade(7, 0.9));
  cells(11, 5, 15, shade(4, 1));
  cells(11, 60, 15, shade(4, 1));
  // The machine in front of its monitor.
  draw_computer(c, 40, 440, 0.8, 1, shade(4, 1));
  return p;
}

Canvas vienna_party() {
  Canvas c(640, 350);
  fill_rect(c, 0, 0, 640, 200, kBlue);
  band(c, 160, 200, kBlue, kDarkGrey);
  fill_rect(c, 0, 200, 640, 150, kDarkGrey);
  // The big screen at the front of the hall, a demo of rings on it.
  fill_rect(c, 196, 14, 248, 110, kWhite);
  fill_rect(c, 200, 18, 240, 102, kBlack);
  for (int r = 50; r > 0; r -= 6) fill_ellipse(c, 320, 69, r * 2.0, r, r / 6 % 2 ? kLightMagenta : kMagenta);
  fill_rect(c, 0, 130, 640, 6, kLightGrey);  // the cable tray along the wall
  Dice dice;
  // Three rows of tables, each with its monitors, people behind them, pizza and cables below.
  const int rows[3] = {170, 230, 295};
  for (int r = 0; r < 3; ++r) {
    const int top = rows[r], size = 20 + r * 6;
    for (int x = 8 + r * 10; x < 640 - size; x += size + 14 + r * 2) {
      fill_ellipse(c, x + size / 2.0, top - size * 1.3, size * 0.35, size * 0.4, kBlack);  // a head
      fill_rect(c, x + size / 6, static_cast<int>(top - size * 1.1), size * 2 / 3, size, kBlack);
      fill_rect(c, x, top - size, size, size * 4 / 5, kLightGrey);  // the monitor
      const uint8_t screen[4] = {kCyan, kLightGreen, kLightCyan, kLightBlue};
      fill_rect(c, x + 2, top - size + 2, size - 4, size * 4 / 5 - 5, screen[dice.roll(4)]);
      fill_rect(c, x + size / 3, top - size / 5, size / 3, size / 5, kLightGrey);
    }
    fill_rect(c, 0, top, 640, 6 + r * 2, kBrown);
    fill_rect(c, 0, top + 6 + r * 2, 640, 2, kBlack);
    for (int i = 0; i < 14; ++i) {  // the cables hanging from the table
      const uint8_t colours[5] = {kYellow, kLightRed, kLightGreen, kLightBlue, kWhite};
      const uint8_t colour = colours[dice.roll(5)];
      double x = dice.roll(640), y = top + 8;
      const double drop = 14 + dice.roll(20);
      for (int s = 0; s < 8; ++s) {
        const double nx = x + dice.roll(9) - 4, ny = y + drop / 8;
        draw_line(c, {x, y}, {nx, ny}, 1, colour);
        x = nx;
        y = ny;
      }
    }
    for (int i = 0; i < 3; ++i) {  // open pizza boxes on the table
      const int x = 60 + dice.roll(520), w = 16 + r * 6;
      fill_rect(c, x, top - w / 2 - 2, w, w / 2 + 2, kBrown);
      fill_ellipse(c, x + w / 2.0, top - w / 4.0, w * 0.42, w * 0.2, kYellow);
      for (int d = 0; d < 4; ++d) c.put(x + w / 4 + d * w / 6, top - w / 4 + (d % 2 ? 1 : -1), kRed);
    }
  }
  return c;
}

Canvas bodega_bay() {
  Canvas c(640, 480);
  constexpr int horizon = 250;
  band(c, 0, 70, kBlue, kMagenta);
  band(c, 70, 140, kMagenta, kLightMagenta);
  band(c, 140, 190, kLightMagenta, kLightRed);
  band(c, 190, 230, kLightRed, kYellow);
  fill_rect(c, 0, 230, 640, horizon - 230, kYellow);
  fill_ellipse(c, 330, horizon, 52, 52, kYellow);
  fill_ellipse(c, 330, horizon, 40, 40, kWhite);
  // Hills on both sides of the bay.
  std::vector<Point> left{{0, horizon + 20}}, right{{640, horizon + 10}};
  for (int x = 0; x <= 260; x += 4)
    left.push_back({static_cast<double>(x), 170 + 30 * std::sin(x / 40.0) + x * 0.3});
  left.push_back({260, horizon + 20});
  for (int x = 640; x >= 430; x -= 4)
    right.push_back({static_cast<double>(x), 200 - 25 * std::sin(x / 30.0) + (640 - x) * 0.2});
  right.push_back({430, horizon + 10});
  fill_polygon(c, right, kBrown);
  fill_polygon(c, left, kGreen);
  // The sea, with waves and the sun's path on it.
  Dice dice;
  fill_rect(c, 0, horizon, 640, 480 - horizon, kBlue);
  for (int i = 0; i < 500; ++i) {
    const int y = horizon + 2 + dice.roll(480 - horizon - 2), x = dice.roll(640), len = 4 + (y - horizon) / 8;
    fill_rect(c, x, y, len, 1 + (y - horizon) / 90, kLightBlue);
  }
  for (int y = horizon + 2; y < 480; y += 4) {
    const int half = 46 - (y - horizon) / 8, wobble = dice.roll(13) - 6;
    if (half <= 0) break;
    fill_rect(c, 330 - half + wobble, y, 2 * half, 2, y % 8 ? kYellow : kLightRed);
  }
  // The pier on the right, on its posts.
  fill_polygon(c, {{640, 330}, {470, 322}, {470, 330}, {640, 342}}, kBrown);
  for (int x = 480; x < 640; x += 26) fill_rect(c, x, 326 + (x - 470) / 14, 4, 40, kDarkGrey);
  // Sailing boats, far and near.
  const struct {
    double x, y, s;
  } boats[] = {{140, 300, 1.0}, {230, 275, 0.5}, {420, 280, 0.6}, {90, 390, 1.6}};
  for (const auto& b : boats) {
    fill_polygon(c,
                 {{b.x - 40 * b.s, b.y},
                  {b.x + 40 * b.s, b.y},
                  {b.x + 30 * b.s, b.y + 12 * b.s},
                  {b.x - 32 * b.s, b.y + 12 * b.s}},
                 kBlack);
    fill_polygon(c, {{b.x - 2 * b.s, b.y - 4}, {b.x - 2 * b.s, b.y - 80 * b.s}, {b.x - 38 * b.s, b.y - 4}},
                 kWhite);
    fill_polygon(c, {{b.x + 2 * b.s, b.y - 4}, {b.x + 2 * b.s, b.y - 64 * b.s}, {b.x + 28 * b.s, b.y - 4}},
                 kLightGrey);
    draw_line(c, {b.x, b.y}, {b.x, b.y - 84 * b.s}, std::max(1.0, 2 * b.s), kBlack);
  }
  // Gulls.
  for (int i = 0; i < 9; ++i) {
    const double x = 120 + dice.roll(420), y = 90 + dice.roll(110), w = 6 + dice.roll(8);
    draw_line(c, {x - w, y - w / 3}, {x, y}, 1.5, kBlack);
    draw_line(c, {x, y}, {x + w, y - w / 3}, 1.5, kBlack);
  }
  return c;
}

namespace {

// A bushbuck facing left or right: a brown body with white stripes and spots, thin legs, and the
// male's spiral horns.
void draw_antelope(Canvas& c, double x, double y, double s, bool facing_left) {
  const double f = facing_left ? -1 : 1;
  for (int leg = 0; leg < 4; ++leg) {
    const double lx = x + f * (leg < 2 ? 40 : -38) * s + (leg % 2 ? 8 : -6) * s;
    draw_line(c, {lx, y}, {lx + (leg % 2 ? 4 : -3) * s, y + 70 * s}, 7 * s, kBlack);
    draw_line(c, {lx, y}, {lx + (leg % 2 ? 4 : -3) * s, y + 68 * s}, 4 * s, kBrown);
    fill_ellipse(c, lx + (leg % 2 ? 4 : -3) * s, y + 70 * s, 4 * s, 3 * s, kBlack);
  }
  fill_ellipse(c, x, y, 64 * s, 30 * s, kBrown);
  draw_line(c, {x - f * 62 * s, y - 8 * s}, {x - f * 76 * s, y + 14 * s}, 4 * s, kWhite);  // the tail
  for (int i = -2; i <= 2; ++i)
    draw_line(c, {x + i * 16 * s, y - 26 * s}, {x + i * 15 * s, y + 10 * s}, 2 * s, kWhite);
  for (int i = 0; i < 6; ++i) fill_ellipse(c, x + (i * 19 - 48) * s, y + 18 * s, 3 * s, 3 * s, kWhite);
  fill_polygon(c,
               {{x + f * 40 * s, y - 20 * s},
                {x + f * 70 * s, y - 70 * s},
                {x + f * 88 * s, y - 62 * s},
                {x + f * 62 * s, y}},
               kBrown);
  fill_ellipse(c, x + f * 92 * s, y - 70 * s, 22 * s, 12 * s, kBrown);
  fill_ellipse(c, x + f * 110 * s, y - 66 * s, 5 * s, 4 * s, kBlack);  // the nose
  fill_ellipse(c, x + f * 90 * s, y - 74 * s, 3 * s, 3 * s, kBlack);   // the eye
  fill_ellipse(c, x + f * 74 * s, y - 86 * s, 10 * s, 5 * s, kBrown);  // an ear
  for (int horn = 0; horn < 2; ++horn) {
    const double hx = x + f * (80 + horn * 8) * s, hy = y - 80 * s;
    Point at{hx, hy};
    for (int t = 1; t <= 8; ++t) {
      const Point next{hx + f * (std::sin(t * 1.3) * 5 - t * 1.2) * s, hy - t * 6 * s};
      draw_line(c, at, next, 3 * s, kBlack);
      at = next;
    }
  }
}

}  // namespace

Canvas bushbuck_game() {
  Canvas c(1024, 768);
  constexpr int horizon = 470;
  band(c, 0, 200, kBlue, kLightBlue);
  band(c, 200, 380, kLightBlue, kLightCyan);
  band(c, 380, horizon, kLightCyan, kYellow);
  fill_ellipse(c, 780, 330, 90, 90, kYellow);
  fill_ellipse(c, 780, 330, 70, 70, kWhite);
  band(c, horizon, 560, kGreen, kYellow);
  for (int y = 560; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) c.at(x, y) = (x / 3 + y / 5) % 9 == 0 ? kBrown : kYellow;
  }
  fill_rect(c, 0, horizon - 6, 1024, 6, kGreen);  // the far bush
  // An acacia with its flat crown.
  fill_polygon(c, {{230, 600}, {260, 600}, {252, 380}, {238, 380}}, kBrown);
  draw_line(c, {245, 420}, {180, 360}, 10, kBrown);
  draw_line(c, {245, 430}, {320, 360}, 10, kBrown);
  fill_ellipse(c, 250, 350, 190, 38, kGreen);
  fill_ellipse(c, 230, 338, 140, 24, kLightGreen);
  fill_ellipse(c, 250, 350, 190, 38, kGreen);
  for (int i = 0; i < 6; ++i) fill_ellipse(c, 110 + i * 55, 345 - (i % 2) * 8, 30, 10, kLightGreen);
  Dice dice;
  for (int i = 0; i < 120; ++i) {  // grass
    const double x = dice.roll(1024), y = horizon + 20 + dice.roll(288), h = 8 + (y - horizon) / 12;
    draw_line(c, {x, y}, {x - 3, y - h}, 1.5, kGreen);
    draw_line(c, {x, y}, {x + 4, y - h}, 1.5, kLightGreen);
  }
  draw_antelope(c, 880, 500, 0.5, true);
  draw_antelope(c, 380, 520, 0.7, false);
  draw_antelope(c, 620, 600, 1.6, true);
  // The game's frame.
  for (int i = 0; i < 8; ++i) {
    const uint8_t colour = i < 3 ? kBrown : i < 5 ? kYellow : kBrown;
    fill_rect(c, i, i, 1024 - 2 * i, 1, colour);
    fill_rect(c, i, 767 - i, 1024 - 2 * i, 1, colour);
    fill_rect(c, i, i, 1, 768 - 2 * i, colour);
    fill_rect(c, 1023 - i, i, 1, 768 - 2 * i, colour);
  }
  return c;
}

Picture steam_locomotive() {
  Picture p{Canvas(640, 480), ramp_runs({{{40, 80, 160}, {210, 235, 255}},
                                         {{10, 50, 10}, {130, 205, 95}},
                                         {{70, 70, 75}, {245, 245, 245}},
                                         {{0, 18, 10}, {70, 170, 110}},
                                         {{60, 0, 0}, {240, 60, 40}},
                                         {{90, 60, 0}, {255, 225, 110}},
                                         {{40, 30, 20}, {175, 145, 115}},
                                         {{0, 0, 0}, {255, 255, 255}}},
                                        32)};
  Canvas& c = p.canvas;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 640; ++x) c.at(x, y) = shade(0, y / 300.0);
  }
  for (int x = 0; x < 640; ++x) {  // two ridges of hills
    const int far = static_cast<int>(250 - 40 * std::sin(x / 90.0) - 15 * std::sin(x / 23.0));
    const int near = static_cast<int>(300 - 30 * std::sin(x / 60.0 + 2));
    for (int y = far; y < 480; ++y) c.at(x, y) = shade(1, 0.55 - (y - far) / 600.0);
    for (int y = near; y < 480; ++y) c.at(x, y) = shade(1, 0.8 - (y - near) / 300.0);
  }
  fill_rect(c, 0, 378, 640, 102, shade(6, 0.45));
  Dice dice;
  for (int i = 0; i < 1500; ++i)
    c.put(dice.roll(640), 378 + dice.roll(102), shade(6, 0.2 + dice.roll(20) / 30.0));
  for (int x = 0; x < 640; x += 28) fill_rect(c, x, 388, 18, 12, shade(6, 0.15));  // sleepers
  fill_rect(c, 0, 383, 640, 5, shade(7, 0.75));
  fill_rect(c, 0, 386, 640, 2, shade(7, 0.45));
  // The boiler, shaded round, its smokebox, chimney and dome.
  for (int y = 250; y < 322; ++y) {
    const double f = std::cos((y - 265) / 72.0 * kPi * 0.9);
    for (int x = 165; x < 430; ++x) c.at(x, y) = shade(3, 0.15 + 0.75 * std::max(0.0, f));
    for (int x = 130; x < 165; ++x) c.at(x, y) = shade(7, 0.05 + 0.3 * std::max(0.0, f));
  }
  for (int x = 200; x < 430; x += 60) fill_rect(c, x, 250, 4, 72, shade(5, 0.8));  // brass bands
  fill_polygon(c, {{175, 250}, {170, 196}, {160, 186}, {220, 186}, {210, 196}, {205, 250}}, shade(7, 0.1));
  fill_ellipse(c, 300, 250, 22, 18, shade(5, 0.7));
  fill_ellipse(c, 294, 242, 8, 6, shade(5, 1));
  // The cab with its lit window and roof.
  fill_rect(c, 425, 200, 110, 130, shade(3, 0.35));
  fill_rect(c, 415, 192, 130, 10, shade(7, 0.1));
  fill_rect(c, 445, 215, 50, 40, shade(5, 0.95));
  fill_rect(c, 130, 320, 405, 14, shade(7, 0.08));  // the frame
  // The cowcatcher and the buffer.
  fill_polygon(c, {{130, 334}, {130, 376}, {95, 376}}, shade(4, 0.5));
  fill_rect(c, 112, 300, 18, 10, shade(7, 0.2));
  // Wheels: a small leading pair and three tall drivers with spokes, joined by the rod.
  const auto wheel = [&](double x, double y, double r) {
    fill_ellipse(c, x, y, r, r, shade(7, 0.1));
    fill_ellipse(c, x, y, r - 4, r - 4, shade(4, 0.7));
    for (int k = 0; k < 10; ++k) {
      const double a = k * kPi / 5;
      draw_line(c, {x, y}, {x + (r - 5) * std::cos(a), y + (r - 5) * std::sin(a)}, 2, shade(4, 0.35));
    }
    fill_ellipse(c, x, y, r / 5, r / 5, shade(5, 0.8));
  };
  wheel(165, 358, 22);
  for (int i = 0; i < 3; ++i) wheel(250 + i * 88, 342, 40);
  draw_line(c, {250, 360}, {426, 360}, 6, shade(7, 0.6));
  draw_line(c, {200, 330}, {250, 360}, 5, shade(7, 0.5));
  // The smoke, puff after puff drifting back.
  const struct {
    double x, y, r;
  } puffs[] = {{195, 165, 22}, {225, 130, 30}, {275, 100, 38}, {345, 78, 46},
               {430, 66, 52},  {520, 60, 56},  {610, 58, 58}};
  for (const auto& puff : puffs) {
    fill_ellipse(c, puff.x, puff.y, puff.r, puff.r * 0.8, shade(2, 0.45));
    fill_ellipse(c, puff.x - puff.r * 0.2, puff.y - puff.r * 0.15, puff.r * 0.7, puff.r * 0.55,
                 shade(2, 0.75));
    fill_ellipse(c, puff.x - puff.r * 0.35, puff.y - puff.r * 0.3, puff.r * 0.35, puff.r * 0.25, shade(2, 1));
  }
  return p;
}

Picture feast() {
  // Eight runs of eight shades; black comes first and white last.
  Picture p{Canvas(320, 200), ramp_runs({{{0, 0, 0}, {60, 95, 125}},
                                         {{80, 0, 0}, {255, 80, 60}},
                                         {{150, 150, 140}, {255, 255, 250}},
                                         {{60, 25, 0}, {235, 155, 65}},
                                         {{80, 90, 130}, {235, 240, 255}},
                                         {{120, 40, 70}, {255, 190, 220}},
                                         {{120, 70, 40}, {255, 210, 170}},
                                         {{0, 0, 0}, {255, 255, 255}}},
                                        8)};
  Canvas& c = p.canvas;
  const auto s8 = [](int run, double f) {
    return static_cast<uint8_t>(run * 8 + std::lround(std::clamp(f, 0.0, 1.0) * 7));
  };
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 320; ++x) c.at(x, y) = s8(0, 0.4 + 0.3 * (x / 40 % 2) + y / 400.0);
  }
  fill_rect(c, 0, 150, 320, 50, s8(3, 0.25));
  for (int x = 0; x < 320; x += 40) fill_rect(c, x, 150, 1, 50, s8(3, 0.1));
  // The table: a checked cloth on the top and hanging in front, on four legs.
  for (int y = 100; y < 140; ++y) {
    for (int x = 20; x < 300; ++x) {
      const bool check =
          ((x - 160) * 100 / (y + 20) / 6 + (y < 118 ? (y - 100) / 6 : (y - 118) / 8 + 3)) % 2 == 0;
      c.at(x, y) = y < 118 ? (check ? s8(1, 0.8) : s8(2, 0.9)) : (check ? s8(1, 0.55) : s8(2, 0.6));
    }
  }
  for (const int x : {30, 285}) fill_rect(c, x, 140, 6, 45, s8(3, 0.35));
  // On the table: a roast, a cake with a candle, plates, a jug and what is left.
  fill_ellipse(c, 90, 108, 34, 8, s8(4, 0.9));
  fill_ellipse(c, 90, 101, 24, 11, s8(3, 0.55));
  fill_ellipse(c, 84, 97, 14, 6, s8(3, 0.8));
  draw_line(c, {110, 104}, {122, 96}, 4, s8(3, 0.6));
  fill_ellipse(c, 123, 95, 3, 3, s8(2, 1));
  fill_ellipse(c, 200, 108, 28, 7, s8(4, 0.9));
  fill_rect(c, 180, 86, 40, 20, s8(5, 0.6));
  fill_rect(c, 180, 86, 40, 4, s8(5, 1));
  fill_rect(c, 180, 96, 40, 2, s8(1, 0.9));
  fill_rect(c, 199, 76, 2, 10, s8(2, 1));
  fill_ellipse(c, 200, 73, 2, 3, s8(3, 1));
  fill_rect(c, 250, 80, 16, 28, s8(4, 0.6));
  fill_rect(c, 266, 86, 5, 12, s8(4, 0.5));
  for (int i = 0; i < 4; ++i) fill_ellipse(c, 140 + i * 12, 113, 5, 2, s8(4, 0.8));
  draw_line(c, {40, 112}, {52, 108}, 2, s8(2, 1));
  // Under the table: someone lying on his back, his belly as round as the cake was.
  fill_ellipse(c, 95, 178, 16, 14, s8(6, 0.7));  // the head
  fill_ellipse(c, 90, 174, 3, 1.5, s8(0, 0));    // closed eyes
  fill_ellipse(c, 100, 174, 3, 1.5, s8(0, 0));
  fill_ellipse(c, 95, 184, 5, 2, s8(1, 0.6));      // a satisfied mouth
  fill_ellipse(c, 165, 174, 56, 30, s8(4, 0.35));  // the belly in a blue shirt
  fill_ellipse(c, 155, 164, 30, 14, s8(4, 0.55));
  fill_rect(c, 215, 182, 60, 10, s8(3, 0.4));  // legs
  fill_ellipse(c, 280, 184, 8, 6, s8(0, 0.1));
  for (int i = 0; i < 3; ++i) {  // snoring
    const int x = 110 + i * 10, y = 160 - i * 9;
    draw_line(c, {static_cast<double>(x), static_cast<double>(y)}, {x + 5.0, static_cast<double>(y)}, 1,
              s8(7, 1));
    draw_line(c, {x + 5.0, static_cast<double>(y)}, {static_cast<double>(x), y + 5.0}, 1, s8(7, 1));
    draw_line(c, {static_cast<double>(x), y + 5.0}, {x + 5.0, y + 5.0}, 1, s8(7, 1));
  }
  return p;
}

Canvas poppy_vs_wolves() {
  Canvas c(640, 480);  // colour 0 black, 1 white
  for (int i = 0; i < 4; ++i) {
    fill_rect(c, 10 + i * 3, 10 + i * 3, 620 - i * 6, 1, 1);
    fill_rect(c, 10 + i * 3, 469 - i * 3, 620 - i * 6, 1, 1);
    fill_rect(c, 10 + i * 3, 10 + i * 3, 1, 460 - i * 6, 1);
    fill_rect(c, 629 - i * 3, 10 + i * 3, 1, 460 - i * 6, 1);
  }
  // The poppy: a curved stem, two leaves, four petals shaded by dots and a dark heart.
  Point at{160, 420};
  for (int t = 1; t <= 20; ++t) {
    const Point next{160 + 18 * std::sin(t / 6.0), 420 - t * 10.0};
    draw_line(c, at, next, 5, 1);
    at = next;
  }
  fill_polygon(c, {{165, 360}, {230, 320}, {200, 350}}, 1);
  fill_polygon(c, {{160, 390}, {95, 345}, {125, 380}}, 1);
  const Point heart{158, 190};
  for (int k = 0; k < 4; ++k) {
    const double a = kPi / 4 + k * kPi / 2;
    fill_ellipse(c, heart.x + 48 * std::cos(a), heart.y + 44 * std::sin(a), 58, 52, 1);
  }
  for (int y = 110; y < 270; ++y) {
    for (int x = 60; x < 260; ++x) {
      if (c.at(x, y) && std::hypot(x - heart.x, y - heart.y) > 70 && (x % 4 == 0 && y % 4 == 0))
        c.at(x, y) = 0;
    }
  }
  fill_ellipse(c, heart.x, heart.y, 26, 26, 0);
  for (int k = 0; k < 10; ++k) {
    const double a = k * kPi / 5;
    fill_ellipse(c, heart.x + 16 * std::cos(a), heart.y + 16 * std::sin(a), 3, 3, 1);
  }
  // The wolf's head, howling: ears, muzzle up, a ruff, an eye and the nose.
  fill_polygon(c,
               {{420, 420},
                {410, 330},
                {430, 250},
                {440, 180},
                {465, 150},
                {475, 100},
                {500, 150},
                {520, 140},
                {560, 80},
                {575, 90},
                {560, 130},
                {548, 170},
                {560, 200},
                {590, 260},
                {600, 340},
                {590, 420}},
               1);
  for (int y = 360; y < 420; y += 12) {  // the ruff's ragged edge
    fill_polygon(c, {{410.0, static_cast<double>(y)}, {395.0, y + 6.0}, {412.0, y + 10.0}}, 1);
    fill_polygon(c, {{598.0, static_cast<double>(y)}, {612.0, y + 6.0}, {596.0, y + 10.0}}, 1);
  }
  fill_polygon(c, {{480, 135}, {478, 125}, {490, 130}}, 0);
  fill_ellipse(c, 510, 175, 9, 5, 0);
  fill_ellipse(c, 565, 88, 7, 6, 0);
  draw_line(c, {545, 110}, {525, 150}, 2, 0);                                                    // the jaw
  for (int i = 0; i < 5; ++i) draw_line(c, {450.0 + i * 25, 300}, {445.0 + i * 25, 340}, 2, 0);  // fur
  // The howl.
  for (int r = 1; r <= 3; ++r) {
    for (double a = -0.6; a < 0.6; a += 0.01)
      c.put(static_cast<int>(580 + r * 16 * std::sin(a)), static_cast<int>(70 - r * 16 * std::cos(a)), 1);
  }
  return c;
}

Canvas boy_in_helmet() {
  Canvas c(640, 800);
  Dice dice;
  for (int i = 0; i < 300; ++i) c.put(dice.roll(640), dice.roll(560), dice.roll(3) ? kLightGrey : kWhite);
  // Cubes floating round him.
  const struct {
    double x, y, s;
    uint8_t top, left, right;
  } floating[] = {
      {90, 200, 40, kLightCyan, kCyan, kBlue},       {540, 160, 50, kLightMagenta, kMagenta, kBlue},
      {150, 420, 30, kYellow, kBrown, kRed},         {520, 400, 36, kLightGreen, kGreen, kBlue},
      {320, 150, 24, kWhite, kLightGrey, kDarkGrey}, {60, 560, 28, kLightCyan, kCyan, kBlue},
      {600, 560, 22, kLightMagenta, kMagenta, kBlue}};
  for (const auto& f : floating) draw_cube(c, f.x, f.y, f.s, f.top, f.left, f.right);
  // The land of cubes he stands on, row after row.
  for (int row = 0; row < 5; ++row) {
    for (int col = -1; col < 12; ++col) {
      const double size = 48, x = col * size * 1.732 + (row % 2) * size * 0.866,
                   y = 600 + row * size * 0.5 + 48;
      const int height = (col * 7 + row * 3) % 4 == 0 ? 2 : 1;
      for (int h = 0; h < height; ++h) draw_cube(c, x, y - h * size, size, kLightGreen, kGreen, kDarkGrey);
    }
  }
  // The boy: legs, body, arms reaching for a cube, head in the helmet with its cable.
  fill_rect(c, 280, 560, 30, 110, kBlue);
  fill_rect(c, 330, 560, 30, 110, kBlue);
  fill_rect(c, 272, 664, 42, 14, kBlack);
  fill_rect(c, 326, 664, 42, 14, kBlack);
  fill_polygon(c, {{255, 400}, {385, 400}, {372, 570}, {268, 570}}, kLightBlue);
  draw_line(c, {262, 410}, {200, 480}, 22, kLightBlue);
  draw_line(c, {200, 480}, {175, 430}, 18, kLightBlue);
  fill_ellipse(c, 172, 420, 13, 13, kBrown);
  draw_line(c, {378, 410}, {450, 460}, 22, kLightBlue);
  fill_ellipse(c, 460, 465, 13, 13, kBrown);
  draw_cube(c, 172, 405, 26, kYellow, kBrown, kRed);
  fill_rect(c, 305, 370, 30, 34, kBrown);  // the neck
  fill_ellipse(c, 320, 320, 58, 66, kBrown);
  fill_ellipse(c, 320, 268, 56, 30, kBlack);   // hair
  fill_rect(c, 254, 290, 132, 52, kDarkGrey);  // the helmet
  fill_rect(c, 262, 300, 116, 30, kLightCyan);
  fill_rect(c, 268, 304, 40, 6, kWhite);
  fill_rect(c, 250, 280, 140, 8, kDarkGrey);
  fill_ellipse(c, 320, 365, 18, 6, kRed);  // the mouth, open in wonder
  Point at{386, 316};
  for (int t = 1; t <= 14; ++t) {
    const Point next{386 + t * 9.0, 316 + t * t * 1.6};
    draw_line(c, at, next, 3, kYellow);
    at = next;
  }
  return c;
}

Picture cube_land() {
  Picture p{Canvas(320, 200), ramp_runs({{{0, 0, 10}, {20, 30, 120}},
                                         {{0, 30, 40}, {110, 255, 255}},
                                         {{0, 40, 0}, {140, 255, 120}},
                                         {{60, 20, 0}, {255, 180, 60}},
                                         {{50, 0, 50}, {255, 110, 255}},
                                         {{60, 60, 0}, {255, 255, 140}},
                                         {{30, 0, 0}, {255, 40, 40}},
                                         {{0, 0, 0}, {255, 255, 255}}},
                                        32)};
  Canvas& c = p.canvas;
  constexpr int horizon = 80;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      c.at(x, y) = y < horizon ? shade(0, y / static_cast<double>(horizon)) : shade(0, 0.1);
  }
  // The floor: a grid running to the horizon.
  for (int k = -20; k <= 20; ++k)
    draw_line(c, {160.0 + k * 6, horizon}, {160.0 + k * 60, 200}, 1, shade(1, 0.8));
  for (double z = 1; z < 30; z *= 1.35) {
    const double y = horizon + 120 / z;
    draw_line(c, {0, y}, {320, y}, 1, shade(1, 0.4 + 0.6 / z));
  }
  // Cubes near and far.
  const struct {
    double x, y, s;
    int run;
  } cubes[] = {{40, 110, 14, 2}, {270, 100, 10, 3}, {200, 96, 6, 4},
               {110, 92, 5, 5},  {60, 180, 40, 4},  {290, 175, 30, 2}};
  for (const auto& k : cubes)
    draw_cube(c, k.x, k.y, k.s, shade(k.run, 1), shade(k.run, 0.65), shade(k.run, 0.35));
  return p;
}

Canvas cube_land_visor() {
  Canvas c(128, 96);
  // Seen through the helmet: a closer cube in a frame, with the sight's cross.
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 128; ++x) c.at(x, y) = y < 40 ? shade(0, 0.3 + y / 80.0) : shade(1, 0.15);
  }
  for (int k = -6; k <= 6; ++k) draw_line(c, {64.0 + k * 4, 40}, {64.0 + k * 24, 96}, 1, shade(1, 0.7));
  draw_cube(c, 64, 80, 30, shade(3, 1), shade(3, 0.65), shade(3, 0.35));
  draw_line(c, {64, 30}, {64, 66}, 1, shade(6, 1));
  draw_line(c, {46, 48}, {82, 48}, 1, shade(6, 1));
  fill_rect(c, 0, 0, 128, 3, shade(7, 0.7));
  fill_rect(c, 0, 93, 128, 3, shade(7, 0.7));
  fill_rect(c, 0, 0, 3, 96, shade(7, 0.7));
  fill_rect(c, 125, 0, 3, 96, shade(7, 0.7));
  return c;
}

}  // namespace pictures

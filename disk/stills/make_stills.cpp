// SPDX-License-Identifier: MIT
// Makes the still pictures of the animation player's show on the disk: "csillag.lbm", an
// ILBM whose rings and title bar move by colour cycling, and "bolygo.pcx", a PCX of 256 colours.
// Usage: make_stills OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "disk/pictures/tiny_font.h"
#include "disk/stills/still_writers.h"

namespace {

using stills_disk::CyclingRange;
using stills_disk::Picture;
using stills_disk::Rgb;

// Palette layout of the ILBM: which entries cycle.
constexpr int kRingFirst = 16, kRingCount = 32;  // a rainbow, one step per tick outwards
constexpr int kBarFirst = 48, kBarCount = 16;    // the title bar's gleam, every fourth tick
constexpr int kGlowFirst = 64, kGlowCount = 16;  // the frame, one step per tick backwards
constexpr uint8_t kInk = 100, kShadow = 101;

// Text in the 5x7 font, each dot a scale x scale block, with a one-dot shadow.
void draw_text(Picture& p, const char* text, int x, int y, int scale, uint8_t ink, uint8_t shadow) {
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? scale : 0;
    int cx = x;
    for (const char* c = text; *c; ++c, cx += 6 * scale) {
      const uint8_t* rows = pictures::glyph(*c);
      if (!rows) continue;
      for (int gy = 0; gy < 7 * scale; ++gy) {
        for (int gx = 0; gx < 5 * scale; ++gx) {
          if (!(rows[gy / scale] & (16 >> (gx / scale)))) continue;
          const int px = cx + gx + offset, py = y + gy + offset;
          if (px >= 0 && py >= 0 && px < Picture::kWidth && py < Picture::kHeight)
            p.at(px, py) = pass ? ink : shadow;
        }
      }
    }
  }
}

void draw_centred(Picture& p, const char* text, int y, int scale, uint8_t ink, uint8_t shadow) {
  const int width = static_cast<int>(std::strlen(text)) * 6 * scale - scale;
  draw_text(p, text, (Picture::kWidth - width) / 2, y, scale, ink, shadow);
}

Rgb hue(double h) {
  const auto level = [&](double offset) {
    const double v = 0.5 + 0.5 * std::cos(2 * M_PI * (h - offset));
    return static_cast<uint8_t>(std::lround(255 * v));
  };
  return {level(0), level(1.0 / 3), level(2.0 / 3)};
}

// Stars of fixed greys on black, the same each build.
void draw_stars(Picture& p) {
  uint32_t seed = 1992;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245 + 12345;
    const int x = static_cast<int>((seed >> 8) % Picture::kWidth);
    seed = seed * 1103515245 + 12345;
    const int y = static_cast<int>((seed >> 8) % Picture::kHeight);
    p.at(x, y) = static_cast<uint8_t>(1 + (seed >> 4) % 15);
  }
}

Picture cycling_picture() {
  Picture p;
  for (int i = 1; i < 16; ++i)
    p.palette[i] = {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(i * 17), static_cast<uint8_t>(i * 17)};
  for (int i = 0; i < kRingCount; ++i) p.palette[kRingFirst + i] = hue(static_cast<double>(i) / kRingCount);
  for (int i = 0; i < kBarCount; ++i) {
    const uint8_t v = static_cast<uint8_t>(60 + 195 * std::pow(std::sin(M_PI * i / kBarCount), 4));
    p.palette[kBarFirst + i] = {static_cast<uint8_t>(v / 3), static_cast<uint8_t>(v / 2), v};
  }
  for (int i = 0; i < kGlowCount; ++i) {
    // Never black, so the frame's colours are its own.
    const uint8_t v = static_cast<uint8_t>(64 + 191 * (i < 8 ? i : 15 - i) / 7);
    p.palette[kGlowFirst + i] = {v, static_cast<uint8_t>(v / 2), 0};
  }
  p.palette[kInk] = {255, 255, 255};
  p.palette[kShadow] = {0, 0, 80};
  draw_stars(p);
  // Rings around the centre of the lower part; cycling moves them outwards.
  for (int y = 40; y < 190; ++y) {
    for (int x = 70; x < 250; ++x) {
      const double d = std::hypot((x - 160) * 1.0, (y - 115) * 1.2);
      if (d < 72 && d > 8)
        p.at(x, y) = static_cast<uint8_t>(kRingFirst + static_cast<int>(d / 2.5) % kRingCount);
    }
  }
  // A frame of glowing orange that runs round the picture.
  for (int x = 0; x < Picture::kWidth; ++x) {
    for (int t = 0; t < 3; ++t) {
      p.at(x, t) = static_cast<uint8_t>(kGlowFirst + (x / 4) % kGlowCount);
      p.at(Picture::kWidth - 1 - x, Picture::kHeight - 1 - t) =
          static_cast<uint8_t>(kGlowFirst + (x / 4) % kGlowCount);
    }
  }
  // The title bar with its slow gleam, and the title.
  for (int y = 8; y < 34; ++y) {
    for (int x = 8; x < Picture::kWidth - 8; ++x)
      p.at(x, y) = static_cast<uint8_t>(kBarFirst + ((x + y) / 6) % kBarCount);
  }
  draw_centred(p, "BYTE HERALD 05", 11, 3, kInk, kShadow);
  draw_centred(p, "SZINCIKLUS", 190, 1, kInk, kShadow);
  return p;
}

// A planet over stars, shaded in 192 blues and greens, with a ring.
Picture planet_picture() {
  Picture p;
  for (int i = 1; i < 16; ++i)
    p.palette[i] = {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(i * 17), static_cast<uint8_t>(i * 16)};
  for (int i = 0; i < 192; ++i) {
    const double t = i / 191.0;
    p.palette[16 + i] = {static_cast<uint8_t>(20 + 120 * t * t), static_cast<uint8_t>(40 + 180 * t),
                         static_cast<uint8_t>(90 + 165 * t)};
  }
  for (int i = 0; i < 32; ++i)
    p.palette[208 + i] = {static_cast<uint8_t>(150 + 3 * i), static_cast<uint8_t>(110 + 3 * i),
                          static_cast<uint8_t>(60 + 2 * i)};
  p.palette[250] = {255, 255, 255};
  p.palette[251] = {30, 0, 60};
  draw_stars(p);
  const double cx = 150, cy = 110, r = 70;
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 0; x < Picture::kWidth; ++x) {
      const double dx = (x - cx) / r, dy = (y - cy) / r;
      const double ring = std::hypot(dx * 0.9 + dy * 0.3, (dy - dx * 0.25) * 3.2);
      const bool in_front = dy > -dx * 0.25;
      const bool on_ring = ring > 1.25 && ring < 1.6;
      if (dx * dx + dy * dy < 1 && !(on_ring && in_front)) {
        // Lit from the upper left, with bands of weather.
        const double z = std::sqrt(1 - dx * dx - dy * dy);
        const double light = std::max(0.0, (-dx * 0.5 - dy * 0.6 + z * 0.62));
        const double band = 0.08 * std::sin(dy * 14 + std::sin(dx * 5) * 1.5);
        p.at(x, y) = static_cast<uint8_t>(16 + std::clamp(static_cast<int>((light + band) * 191), 0, 191));
      } else if (on_ring) {
        p.at(x, y) = static_cast<uint8_t>(208 + static_cast<int>((ring - 1.25) / 0.35 * 31));
      }
    }
  }
  draw_centred(p, "BOLYGO", 180, 2, 250, 251);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_stills OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // CRNG rates count 1/16384 steps per 60th of a second: 4915 and above is one step per tick.
  const std::vector<CyclingRange> ranges = {
      {16384, false, kRingFirst, kRingFirst + kRingCount - 1},
      {1229, false, kBarFirst, kBarFirst + kBarCount - 1},
      {16384, true, kGlowFirst, kGlowFirst + kGlowCount - 1},
  };
  if (!stills_disk::write_ilbm(dir + "/csillag.lbm", cycling_picture(), ranges) ||
      !stills_disk::write_pcx(dir + "/bolygo.pcx", planet_picture())) {
    std::fprintf(stderr, "make_stills: cannot write the pictures in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

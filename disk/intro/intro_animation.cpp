// SPDX-License-Identifier: MIT
#include "disk/intro/intro_animation.h"

#include <cmath>
#include <cstring>
#include <string>

#include "disk/pictures/tiny_font.h"

namespace intro {
namespace {

// Palette layout.
constexpr int kRingFirst = 32, kRingColours = 64;     // the cycled rings
constexpr int kTitleFirst = 200, kTitleColours = 16;  // the title, cycled the other way
constexpr uint8_t kBall = 250, kBallShine = 251, kBand = 252, kScrollText = 253, kShadow = 254;
constexpr int kStaticFirst = 16;                     // 16 greys of the static band
constexpr int kStripFirst = 240, kStripColours = 4;  // a strip that changes colour twice a second

constexpr double kPi = 3.14159265358979323846;

void put(lpf::Frame& f, int x, int y, uint8_t c) {
  if (x >= 0 && x < lpf::kWidth && y >= 0 && y < lpf::kHeight)
    f[static_cast<std::size_t>(y) * lpf::kWidth + x] = c;
}

void draw_text(lpf::Frame& f, const std::string& text, int x, int y, int scale, int colour_step,
               uint8_t colour, int clip_left = 0, int clip_right = lpf::kWidth) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint8_t* g = pictures::glyph(text[i]);
    const int gx = x + static_cast<int>(i) * 6 * scale;
    if (g == nullptr) continue;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if ((g[row] & (0x10 >> col)) == 0) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int px = gx + col * scale + dx;
            if (px < clip_left || px >= clip_right) continue;
            const uint8_t c =
                colour_step ? static_cast<uint8_t>(colour + (row * scale + dy) % colour_step) : colour;
            put(f, px, y + row * scale + dy, c);
          }
        }
      }
    }
  }
}

// The rings: a static picture whose motion is all colour cycling.
const lpf::Frame& background() {
  static lpf::Frame bg = [] {
    lpf::Frame f(lpf::kFrameBytes);
    for (int y = 0; y < lpf::kHeight; ++y) {
      for (int x = 0; x < lpf::kWidth; ++x) {
        const double dx = x - 160, dy = (y - 100) * 1.2;
        const double d = std::sqrt(dx * dx + dy * dy) / 3.0 + 4 * std::sin(x / 23.0) * std::cos(y / 17.0);
        const int c = static_cast<int>(std::floor(d)) % kRingColours;
        put(f, x, y, static_cast<uint8_t>(kRingFirst + (c + kRingColours) % kRingColours));
      }
    }
    return f;
  }();
  return bg;
}

uint32_t noise(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

lpf::Frame intro_frame(int k) {
  lpf::Frame f = background();
  const double phase = 2 * kPi * k / kFrames;

  // The title bounces twice per loop.
  const int title_y = 30 + static_cast<int>(std::lround(18 * std::sin(2 * phase)));
  draw_text(f, "BYTE HERALD", 160 - 11 * 6 * 4 / 2 + 2, title_y + 2, 4, 0, kShadow);
  draw_text(f, "BYTE HERALD", 160 - 11 * 6 * 4 / 2, title_y, 4, kTitleColours, kTitleFirst);
  draw_text(f, "05", 160 - 2 * 6 * 3 / 2, title_y + 34, 3, kTitleColours, kTitleFirst);

  // A little television between channels: static that changes every frame in a dark set, with
  // NO SIGNAL on its screen. The ball rolls in front of it.
  for (int y = 143; y < 157; ++y) {
    for (int x = 86; x < 234; ++x) put(f, x, y, kBand);
  }
  for (int y = 146; y < 154; ++y) {
    for (int x = 90; x < 230; ++x) {
      put(f, x, y,
          static_cast<uint8_t>(kStaticFirst + noise(static_cast<uint32_t>(k * 64000 + y * 320 + x)) % 16));
    }
  }
  if ((k / 35) % 2 == 0) {
    for (int y = 146; y < 154; ++y) {
      for (int x = 130; x < 190; ++x) put(f, x, y, kShadow);
    }
    draw_text(f, "NO SIGNAL", 160 - 9 * 6 / 2 + 1, 146, 1, 0, kScrollText);
  }

  // A ball on an ellipse, once round per loop.
  const int bx = 160 + static_cast<int>(std::lround(120 * std::cos(phase)));
  const int by = 118 + static_cast<int>(std::lround(22 * std::sin(phase)));
  for (int y = -14; y <= 14; ++y) {
    for (int x = -14; x <= 14; ++x) {
      if (x * x + y * y > 196) continue;
      put(f, bx + x, by + y, (x + 5) * (x + 5) + (y + 5) * (y + 5) < 20 ? kBallShine : kBall);
    }
  }

  // A strip of whole rows above the scroller, in a new colour every half second.
  for (int y = 157; y < 164; ++y) {
    for (int x = 0; x < lpf::kWidth; ++x)
      put(f, x, y, static_cast<uint8_t>(kStripFirst + (k / 35) % kStripColours));
  }

  // The scroller: 700 pixels of text, one pixel a frame, round once per loop.
  for (int y = 166; y < 194; ++y) {
    for (int x = 0; x < lpf::kWidth; ++x) put(f, x, y, kBand);
  }
  static const std::string kScroll = "STARGAZERS PRESENT BYTE HERALD 05";
  for (int copy = 0; copy <= 1; ++copy) draw_text(f, kScroll, 8 + copy * kFrames - k, 170, 3, 0, kScrollText);
  return f;
}

std::vector<lpf::Frame> intro_frames() {
  std::vector<lpf::Frame> frames;
  frames.reserve(kFrames);
  for (int k = 0; k < kFrames; ++k) frames.push_back(intro_frame(k));
  return frames;
}

lpf::FileOptions intro_options() {
  lpf::FileOptions o;
  o.frames_per_second = 70;
  o.has_last_delta = true;
  o.last_delta_valid = true;
  for (int i = 0; i < 256; ++i)
    o.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
  for (int i = 0; i < kRingColours; ++i) {
    const double t = 2 * kPi * i / kRingColours;
    o.palette[kRingFirst + i] = {static_cast<uint8_t>(40 + 40 * (1 + std::sin(t))),
                                 static_cast<uint8_t>(10 + 30 * (1 + std::sin(t + 2))),
                                 static_cast<uint8_t>(60 + 60 * (1 + std::sin(t + 4)))};
  }
  for (int i = 0; i < kTitleColours; ++i) {
    o.palette[kTitleFirst + i] = {255, static_cast<uint8_t>(140 + 7 * i), static_cast<uint8_t>(20 + 12 * i)};
  }
  for (int i = 0; i < 16; ++i) {
    const uint8_t v = static_cast<uint8_t>(40 + i * 12);
    o.palette[kStaticFirst + i] = {v, v, v};
  }
  o.palette[kStripFirst + 0] = {20, 60, 140};
  o.palette[kStripFirst + 1] = {40, 90, 170};
  o.palette[kStripFirst + 2] = {60, 120, 200};
  o.palette[kStripFirst + 3] = {40, 90, 170};
  o.palette[kBall] = {200, 30, 40};
  o.palette[kBallShine] = {255, 220, 220};
  o.palette[kBand] = {10, 10, 60};
  o.palette[kScrollText] = {250, 250, 120};
  o.palette[kShadow] = {0, 0, 0};
  o.cycles = {{16384, 0, kRingFirst, kRingFirst + kRingColours - 1},
              {8192, 2, kTitleFirst, kTitleFirst + kTitleColours - 1}};
  return o;
}

}  // namespace intro

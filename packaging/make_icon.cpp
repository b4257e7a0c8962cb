// SPDX-License-Identifier: MIT
// Draws the icon for the desktop's menu: a monitor of the early nineties with the
// magazine's initials and number on its screen and a floppy disk leaning on it. Drawn once, large,
// with the disk pictures' drawing procedures, then reduced to each size (every pixel the average of
// its block, alpha-weighted, so the edges come out smooth) and written as RGBA PNG through libpng.
// Usage: make_icon OUTPUT.png SIZE
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "disk/pictures/drawing.h"
#include "disk/pictures/tiny_font.h"

namespace {

using pictures::Canvas;
using pictures::Point;
using pictures::Rgb;

constexpr int kMaster = 1024;  // the drawing's size; every icon size divides it

enum Colour : uint8_t {
  kClear,
  kCase,
  kCaseShade,
  kCaseLight,
  kScreen,
  kScreenGlow,
  kLetters,
  kNumber,
  kShadow,
  kDisk,
  kDiskShade,
  kShutter,
  kLabel,
  kLabelLine,
  kLed,
};

const Rgb kColours[] = {
    {0, 0, 0},     {200, 190, 160}, {150, 140, 115}, {232, 225, 200}, {10, 20, 90},
    {25, 45, 140}, {90, 230, 240},  {250, 215, 60},  {0, 0, 40},      {40, 40, 48},
    {22, 22, 28},  {175, 180, 190}, {238, 238, 230}, {200, 60, 60},   {60, 220, 80},
};

void rounded_rect(Canvas& c, int x, int y, int w, int h, int r, uint8_t colour) {
  pictures::fill_rect(c, x + r, y, w - 2 * r, h, colour);
  pictures::fill_rect(c, x, y + r, w, h - 2 * r, colour);
  for (const auto& [cx, cy] :
       {std::pair{x + r, y + r}, {x + w - r, y + r}, {x + r, y + h - r}, {x + w - r, y + h - r}}) {
    pictures::fill_ellipse(c, cx, cy, r, r, colour);
  }
}

void draw_text(Canvas& c, const char* text, int x, int y, int scale, uint8_t ink) {
  for (const char* p = text; *p; ++p, x += 6 * scale) {
    const uint8_t* rows = pictures::glyph(*p);
    if (!rows) continue;
    for (int gy = 0; gy < 7; ++gy) {
      for (int gx = 0; gx < 5; ++gx) {
        if (rows[gy] & (16 >> gx)) pictures::fill_rect(c, x + gx * scale, y + gy * scale, scale, scale, ink);
      }
    }
  }
}

void draw_monitor(Canvas& c) {
  // The stand, then the case with its lit upper edge and shaded lower one.
  pictures::fill_polygon(c, {{380, 800}, {644, 800}, {700, 880}, {324, 880}}, kCaseShade);
  rounded_rect(c, 260, 860, 504, 60, 24, kCase);
  rounded_rect(c, 64, 96, 896, 724, 72, kCaseShade);
  rounded_rect(c, 64, 80, 896, 716, 72, kCase);
  pictures::fill_rect(c, 136, 90, 752, 14, kCaseLight);
  rounded_rect(c, 136, 144, 752, 540, 40, kShadow);
  rounded_rect(c, 152, 156, 720, 516, 36, kScreen);
  pictures::fill_ellipse(c, 512, 414, 330, 230, kScreenGlow);
  pictures::fill_ellipse(c, 860, 740, 16, 16, kLed);
  // The initials large, the number below, each with a dark shadow like the disk's titles.
  draw_text(c, "BH", 512 - 11 * 24 / 2 + 12, 218 + 12, 24, kShadow);
  draw_text(c, "BH", 512 - 11 * 24 / 2, 218, 24, kLetters);
  draw_text(c, "05", 512 - 11 * 12 / 2 + 8, 440 + 8, 12, kShadow);
  draw_text(c, "05", 512 - 11 * 12 / 2, 440, 12, kNumber);
}

void draw_floppy(Canvas& c) {
  const std::vector<Point> body = {{620, 560}, {1000, 600}, {968, 1000}, {588, 960}};
  std::vector<Point> shade;
  for (const Point& p : body) shade.push_back({p.x + 14, p.y + 14});
  pictures::fill_polygon(c, shade, kShadow);
  pictures::fill_polygon(c, body, kDisk);
  pictures::fill_polygon(c, {{588, 960}, {968, 1000}, {966, 1014}, {586, 974}}, kDiskShade);
  // The metal shutter along the top edge and the paper label below it, with its ruled lines.
  pictures::fill_polygon(c, {{720, 572}, {900, 590}, {888, 730}, {708, 712}}, kShutter);
  pictures::fill_polygon(c, {{820, 604}, {860, 608}, {852, 700}, {812, 696}}, kDisk);
  pictures::fill_polygon(c, {{660, 760}, {950, 790}, {932, 960}, {644, 930}}, kLabel);
  for (int i = 0; i < 3; ++i) {
    const double y = 810 + i * 40;
    pictures::draw_line(c, {672, y}, {930, y + 27}, 8, kLabelLine);
  }
}

struct Rgba {
  uint8_t r, g, b, a;
};

std::vector<Rgba> reduce(const Canvas& c, int size) {
  const int block = kMaster / size;
  std::vector<Rgba> out(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      long r = 0, g = 0, b = 0, covered = 0;
      for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) {
          const uint8_t index = c.pixels[static_cast<std::size_t>(y * block + dy) * kMaster + x * block + dx];
          if (index == kClear) continue;
          r += kColours[index].r;
          g += kColours[index].g;
          b += kColours[index].b;
          ++covered;
        }
      }
      Rgba& p = out[static_cast<std::size_t>(y) * size + x];
      if (covered == 0) continue;
      p = {static_cast<uint8_t>(r / covered), static_cast<uint8_t>(g / covered),
           static_cast<uint8_t>(b / covered), static_cast<uint8_t>(covered * 255 / (block * block))};
    }
  }
  return out;
}

bool write_png(const std::string& path, const std::vector<Rgba>& pixels, int size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<std::size_t>(y) * size]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[2]) : 0;
  if (size <= 0 || kMaster % size != 0) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.png SIZE (SIZE dividing %d)\n", kMaster);
    return 2;
  }
  Canvas canvas(kMaster, kMaster);
  draw_monitor(canvas);
  draw_floppy(canvas);
  if (!write_png(argv[1], reduce(canvas, size), size)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

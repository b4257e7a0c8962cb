// SPDX-License-Identifier: MIT
// Makes the pictures: GIF87a files of procedural art (fractals, plasma, gradients,
// patterns) with their titles drawn in, encoded with the viewer's own LZW encoder.
// Usage: make_pictures OUTPUT_DIR
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "disk/pictures/tiny_font.h"
#include "gifview/export/gif_writer_core.h"
#include "gifview/export/lzw_encode.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};
using Palette = std::vector<Rgb>;

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
  uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Image {
  int left = 0, top = 0;
  const Canvas* canvas = nullptr;
  bool interlaced = false;
  Palette local;  // empty: the global table
};

// Text in the 5x7 font, each dot a scale x scale block, with a one-dot shadow.
void draw_title(Canvas& c, const char* text, int x, int y, int scale, uint8_t ink, uint8_t shadow) {
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? scale : 0;
    const uint8_t colour = pass == 0 ? shadow : ink;
    int cx = x;
    for (const char* p = text; *p; ++p, cx += 6 * scale) {
      const uint8_t* rows = pictures::glyph(*p);
      if (!rows) continue;
      for (int gy = 0; gy < 7; ++gy) {
        for (int gx = 0; gx < 5; ++gx) {
          if (!(rows[gy] & (16 >> gx))) continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              const int px = cx + gx * scale + dx + offset, py = y + gy * scale + dy + offset;
              if (px >= 0 && py >= 0 && px < c.width && py < c.height) c.at(px, py) = colour;
            }
          }
        }
      }
    }
  }
}

void draw_centred_title(Canvas& c, const char* text, int y, int scale, uint8_t ink, uint8_t shadow) {
  const int width = static_cast<int>(std::strlen(text)) * 6 * scale - scale;
  draw_title(c, text, (c.width - width) / 2, y, scale, ink, shadow);
}

bool append_output(void* context, const uint8_t* bytes, uint32_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), bytes, bytes + count);
  return true;
}

void put_word(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_table(std::vector<uint8_t>& out, const Palette& p) {
  for (const Rgb& c : p) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
}

// Table sizes are powers of two from 2 to 256.
uint16_t bits_of(const Palette& p) {
  return gifview::colour_bits(static_cast<uint16_t>(p.size()));
}

void encode_image(std::vector<uint8_t>& out, const Image& im, uint16_t bits) {
  const uint16_t m = gifview::gif_min_code_size(bits);
  out.push_back(static_cast<uint8_t>(m));
  static gifview::LzwTables tables;
  static uint8_t buffer[65536 + 300];
  gifview::LzwEncoder e;
  e.tables = &tables;
  e.buffer = buffer;
  e.buffer_size = 65536;
  e.output = append_output;
  e.output_context = &out;
  const Canvas& c = *im.canvas;
  const gifview::GifRows rows{[](void* context, uint16_t r) -> const uint8_t* {
                                const auto& canvas = *static_cast<const Canvas*>(context);
                                return &canvas.pixels[static_cast<std::size_t>(r) * canvas.width];
                              },
                              nullptr, const_cast<Canvas*>(&c)};
  gifview::encode_gif_rows(e, static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height), m,
                           im.interlaced, rows);
  out.pop_back();  // the encoder ends the file with the trailer; more may follow here
}

bool save_gif(const std::string& path, int screen_w, int screen_h, const Palette& global,
              const std::vector<Image>& images, const char* comment = nullptr) {
  std::vector<uint8_t> out;
  uint8_t header[13];
  const uint16_t global_bits = global.empty() ? 8 : bits_of(global);
  gifview::gif_screen_descriptor(header, static_cast<uint16_t>(screen_w), static_cast<uint16_t>(screen_h),
                                 global_bits);
  if (global.empty()) header[10] &= 0x7F;
  out.insert(out.end(), header, header + 13);
  put_table(out, global);
  if (comment) {
    // A comment extension: the viewer skips it whatever its label.
    out.push_back(0x21);
    out.push_back(0xFE);
    const std::size_t n = std::strlen(comment);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), comment, comment + n);
    out.push_back(0);
  }
  for (const Image& im : images) {
    out.push_back(0x2C);
    put_word(out, im.left);
    put_word(out, im.top);
    put_word(out, im.canvas->width);
    put_word(out, im.canvas->height);
    const uint16_t bits = im.local.empty() ? global_bits : bits_of(im.local);
    uint8_t flags = im.interlaced ? 0x40 : 0;
    if (!im.local.empty()) flags |= static_cast<uint8_t>(0x80 | (bits - 1));
    out.push_back(flags);
    put_table(out, im.local);
    encode_image(out, im, bits);
  }
  out.push_back(0x3B);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// The 16 colours of the EGA's default palette, at the levels the adapter shows exactly.
Palette ega_palette() {
  static const uint8_t kLevels[16][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 0}, {0, 2, 2}, {2, 0, 0}, {2, 0, 2},
                                         {2, 1, 0}, {2, 2, 2}, {1, 1, 1}, {1, 1, 3}, {1, 3, 1}, {1, 3, 3},
                                         {3, 1, 1}, {3, 1, 3}, {3, 3, 1}, {3, 3, 3}};
  Palette p;
  for (const auto& l : kLevels)
    p.push_back(
        {static_cast<uint8_t>(85 * l[0]), static_cast<uint8_t>(85 * l[1]), static_cast<uint8_t>(85 * l[2])});
  return p;
}

uint8_t clamp8(double v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A smooth 256-colour ramp through a few key colours; entries 254 and 255 are white and black
// for the titles.
Palette ramp_palette(std::vector<Rgb> keys) {
  Palette p(256);
  const int spans = static_cast<int>(keys.size()) - 1;
  for (int i = 0; i < 254; ++i) {
    const double t = i / 253.0 * spans;
    const int k = std::min(static_cast<int>(t), spans - 1);
    const double f = t - k;
    p[i] = {clamp8(keys[k].r + (keys[k + 1].r - keys[k].r) * f),
            clamp8(keys[k].g + (keys[k + 1].g - keys[k].g) * f),
            clamp8(keys[k].b + (keys[k + 1].b - keys[k].b) * f)};
  }
  p[254] = {255, 255, 255};
  p[255] = {0, 0, 0};
  return p;
}

Canvas plasma(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double v =
          std::sin(x / 16.0) + std::sin(y / 11.0) + std::sin((x + y) / 23.0) +
          std::sin(std::sqrt((x - w / 2.0) * (x - w / 2.0) + (y - h / 2.0) * (y - h / 2.0)) / 9.0);
      c.at(x, y) = static_cast<uint8_t>((v + 4) / 8 * 253);
    }
  }
  return c;
}

Canvas mandelbrot(int w, int h, double cx, double cy, double scale, int colours, int reserved) {
  Canvas c(w, h);
  const int max_iter = 200;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double re = cx + (x - w / 2.0) * scale, im = cy + (y - h / 2.0) * scale;
      double zr = 0, zi = 0;
      int n = 0;
      while (n < max_iter && zr * zr + zi * zi < 4) {
        const double t = zr * zr - zi * zi + re;
        zi = 2 * zr * zi + im;
        zr = t;
        ++n;
      }
      c.at(x, y) = static_cast<uint8_t>(n == max_iter ? 0 : 1 + (n * 7) % (colours - 1 - reserved));
    }
  }
  return c;
}

Canvas julia(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double zr = (x - w / 2.0) * 3.2 / w, zi = (y - h / 2.0) * 2.4 / h;
      int n = 0;
      while (n < 253 && zr * zr + zi * zi < 4) {
        const double t = zr * zr - zi * zi - 0.8;
        zi = 2 * zr * zi + 0.156;
        zr = t;
        ++n;
      }
      c.at(x, y) = static_cast<uint8_t>(n);
    }
  }
  return c;
}

Canvas tiles(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int tx = x / 40, ty = y / 35;
      const bool diamond = std::abs(x % 40 - 20) + std::abs(y % 35 - 17) < 14;
      c.at(x, y) = static_cast<uint8_t>(diamond ? 8 + (tx + ty) % 8 : (tx * 3 + ty) % 8);
    }
  }
  return c;
}

Canvas rings(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - w / 2.0, (y - h / 2.0) * 1.2);
      c.at(x, y) = static_cast<uint8_t>(1 + static_cast<int>(d / 12) % 14);
    }
  }
  return c;
}

Canvas carpet(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int level = 0, a = x * 729 / w, b = y * 729 / h;
      while (a > 0 || b > 0) {
        if (a % 3 == 1 && b % 3 == 1) break;
        a /= 3;
        b /= 3;
        ++level;
      }
      c.at(x, y) = static_cast<uint8_t>(a > 0 || b > 0 ? 1 + (level + (x / 128 + y / 128)) % 14 : 0);
    }
  }
  return c;
}

Canvas sunset(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double sun = std::hypot(x - w / 2.0, y - h * 0.6);
      double v = y * 200.0 / h;
      if (sun < 80) v = 220 + (80 - sun) / 80 * 33;
      if (y > h * 0.6) v = 100 + 60 * (0.5 + 0.5 * std::sin(x / 9.0 + y / 3.0)) * (y - h * 0.6) / (h * 0.4);
      c.at(x, y) = static_cast<uint8_t>(v);
    }
  }
  return c;
}

Canvas checks_and_circles(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - w / 2.0, y - h / 2.0);
      const bool ring = static_cast<int>(d / 20) % 2 == 0;
      const bool check = ((x / 8) + (y / 8)) % 2 == 0;
      c.at(x, y) = static_cast<uint8_t>(ring ? check : !check);
    }
  }
  return c;
}

Canvas bands(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int band = y / 50;
      const bool stripe = (x + y) / 16 % 2 == 0;
      c.at(x, y) = static_cast<uint8_t>(stripe ? 1 + band % 7 : 9 + band % 6);
    }
  }
  return c;
}

Canvas gradient_local(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) c.at(x, y) = static_cast<uint8_t>((x * 8 / w) * 8 + (y * 8 / h));
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  const auto save = [&](const char* name, int w, int h, const Palette& global,
                        const std::vector<Image>& images, const char* comment = nullptr) {
    if (!save_gif(dir + "/" + name, w, h, global, images, comment)) {
      std::fprintf(stderr, "make_pictures: cannot write %s/%s\n", dir.c_str(), name);
      ok = false;
    }
  };

  {  // The intro picture: plasma with the title.
    Canvas c = plasma(320, 200);
    draw_centred_title(c, "BYTE HERALD 05", 70, 3, 254, 255);
    draw_centred_title(c, "STARGAZERS", 110, 2, 254, 255);
    save("sgz36.exe", 320, 200,
         ramp_palette({{20, 0, 60}, {200, 40, 120}, {255, 200, 40}, {40, 160, 200}, {20, 0, 60}}),
         {{0, 0, &c}});
  }
  {
    Canvas c = mandelbrot(640, 480, -0.6, 0, 3.2 / 640, 256, 2);
    draw_title(c, "MANDELBROT", 16, 440, 3, 254, 255);
    save("sgz40.exe", 640, 480,
         ramp_palette({{0, 0, 40}, {0, 120, 255}, {255, 255, 120}, {200, 40, 0}, {0, 0, 40}}), {{0, 0, &c}});
  }
  {
    Canvas c = julia(800, 600);
    draw_title(c, "JULIA", 24, 24, 4, 254, 255);
    save("sgz41.exe", 800, 600, ramp_palette({{0, 0, 0}, {120, 0, 160}, {255, 120, 0}, {255, 255, 255}}),
         {{0, 0, &c}});
  }
  {
    Canvas c = tiles(640, 350);
    draw_centred_title(c, "TILES", 150, 5, 15, 0);
    save("sgz42.exe", 640, 350, ega_palette(), {{0, 0, &c}});
  }
  {
    Canvas c = rings(640, 480);
    draw_centred_title(c, "RINGS", 220, 5, 15, 0);
    save("sgz43.exe", 640, 480, ega_palette(), {{0, 0, &c}});
  }
  {
    Canvas c = carpet(1024, 768);
    draw_title(c, "CARPET 1024X768", 32, 700, 5, 15, 0);
    save("sgz44.exe", 1024, 768, ega_palette(), {{0, 0, &c}});
  }
  {
    Canvas c = sunset(640, 480);
    draw_centred_title(c, "INTERLACED SUNSET", 40, 3, 254, 255);
    Image im{0, 0, &c};
    im.interlaced = true;
    save("sgz45.exe", 640, 480, ramp_palette({{10, 0, 40}, {200, 60, 80}, {255, 160, 40}, {255, 255, 160}}),
         {im});
  }
  {  // Only a local colour table: 64 colours.
    Canvas c = gradient_local(320, 200);
    draw_centred_title(c, "LOCAL COLOURS", 90, 2, 63, 0);
    Palette local;
    for (int i = 0; i < 64; ++i) {
      local.push_back({static_cast<uint8_t>((i / 8) * 36), static_cast<uint8_t>((i % 8) * 36),
                       static_cast<uint8_t>(128 + (i % 4) * 40)});
    }
    local[0] = {0, 0, 0};
    local[63] = {255, 255, 255};
    Image im{0, 0, &c};
    im.local = local;
    save("sgz46.exe", 320, 200, {}, {im});
  }
  {
    Canvas c = checks_and_circles(640, 480);
    draw_centred_title(c, "TWO COLOURS", 220, 5, 1, 0);
    save("sgz47.exe", 640, 480, {{0, 0, 0}, {255, 255, 255}}, {{0, 0, &c}});
  }
  {  // Taller than any mode: it scrolls.
    Canvas c = bands(640, 800);
    draw_centred_title(c, "TOP", 20, 5, 15, 0);
    for (int y = 100; y < 800; y += 100) {
      char label[8];
      std::snprintf(label, sizeof label, "%d", y);
      draw_title(c, label, 16, y - 10, 2, 15, 0);
    }
    draw_centred_title(c, "BOTTOM", 750, 5, 15, 0);
    save("sgz48.exe", 640, 800, ega_palette(), {{0, 0, &c}});
  }
  {  // Two images on one screen, a comment block before them.
    Canvas back = plasma(320, 200);
    Canvas inset = mandelbrot(128, 96, -0.6, 0, 3.0 / 128, 256, 2);
    draw_centred_title(back, "TWO IMAGES", 170, 2, 254, 255);
    save("sgz49.exe", 320, 200, ramp_palette({{0, 40, 0}, {60, 200, 60}, {255, 255, 200}, {0, 40, 80}}),
         {{0, 0, &back}, {96, 40, &inset}}, "Byte Herald 05 picture supplement");
  }
  return ok ? 0 : 1;
}

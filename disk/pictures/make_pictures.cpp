// SPDX-License-Identifier: MIT
// Makes the pictures: GIF87a files of the scenes their titles name (and the intro's
// plasma), the titles drawn in, encoded with the viewer's own LZW encoder.
// Usage: make_pictures OUTPUT_DIR
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "disk/pictures/scenes.h"
#include "disk/pictures/tiny_font.h"
#include "formats/byte_order.h"
#include "formats/gif_writer.h"
#include "formats/lzw_encode.h"

namespace {

using pictures::Canvas;
using pictures::Palette;
using pictures::Rgb;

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

void put_table(std::vector<uint8_t>& out, const Palette& p) {
  for (const Rgb& c : p) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
}

// Table sizes are powers of two from 2 to 256.
uint16_t bits_of(const Palette& p) {
  return formats::colour_bits(static_cast<uint16_t>(p.size()));
}

void encode_image(std::vector<uint8_t>& out, const Image& im, uint16_t bits) {
  const uint16_t m = formats::gif_min_code_size(bits);
  out.push_back(static_cast<uint8_t>(m));
  static formats::LzwTables tables;
  static uint8_t buffer[65536 + 300];
  formats::LzwEncoder e;
  e.tables = &tables;
  e.buffer = buffer;
  e.buffer_size = 65536;
  e.output = append_output;
  e.output_context = &out;
  const Canvas& c = *im.canvas;
  const formats::GifRows rows{[](void* context, uint16_t r) -> const uint8_t* {
                                const auto& canvas = *static_cast<const Canvas*>(context);
                                return &canvas.pixels[static_cast<std::size_t>(r) * canvas.width];
                              },
                              nullptr, const_cast<Canvas*>(&c)};
  formats::encode_gif_rows(e, static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height), m,
                           im.interlaced, rows);
  out.pop_back();  // the encoder ends the file with the trailer; more may follow here
}

bool save_gif(const std::string& path, int screen_w, int screen_h, const Palette& global,
              const std::vector<Image>& images, const char* comment = nullptr) {
  std::vector<uint8_t> out;
  uint8_t header[13];
  const uint16_t global_bits = global.empty() ? 8 : bits_of(global);
  formats::gif_screen_descriptor(header, static_cast<uint16_t>(screen_w), static_cast<uint16_t>(screen_h),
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
    formats::append_le16(out, static_cast<uint16_t>(im.left));
    formats::append_le16(out, static_cast<uint16_t>(im.top));
    formats::append_le16(out, static_cast<uint16_t>(im.canvas->width));
    formats::append_le16(out, static_cast<uint16_t>(im.canvas->height));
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
    pictures::Picture p = pictures::amiga_poster();
    draw_centred_title(p.canvas, "AMIGA 500 PLUS", 24, 5, pictures::kWhite256, pictures::kBlack256);
    save("sgz40.exe", 640, 480, p.palette, {{0, 0, &p.canvas}});
  }
  {
    pictures::Picture p = pictures::amiga_at_night();
    draw_title(p.canvas, "AMIGA 500 PLUS2", 340, 40, 4, pictures::kWhite256, pictures::kBlack256);
    save("sgz41.exe", 800, 600, p.palette, {{0, 0, &p.canvas}});
  }
  {
    Canvas c = pictures::vienna_party();
    draw_centred_title(c, "BECSI PARTYKEP", 318, 3, 15, 0);
    save("sgz42.exe", 640, 350, ega_palette(), {{0, 0, &c}});
  }
  {
    Canvas c = pictures::bodega_bay();
    draw_centred_title(c, "BODEGA BAY", 24, 5, 15, 0);
    save("sgz43.exe", 640, 480, ega_palette(), {{0, 0, &c}});
  }
  {
    Canvas c = pictures::bushbuck_game();
    draw_centred_title(c, "BUSHBUCK", 40, 12, 14, 6);
    draw_centred_title(c, "- PRESS ANY KEY -", 720, 3, 15, 0);
    save("sgz44.exe", 1024, 768, ega_palette(), {{0, 0, &c}});
  }
  {
    pictures::Picture p = pictures::steam_locomotive();
    draw_title(p.canvas, "G.V.P.", 24, 420, 5, pictures::kWhite256, pictures::kBlack256);
    Image im{0, 0, &p.canvas};
    im.interlaced = true;
    save("sgz45.exe", 640, 480, p.palette, {im});
  }
  {  // Only a local colour table: 64 colours.
    pictures::Picture p = pictures::feast();
    draw_centred_title(p.canvas, "ZABALAS FELSOFOKA", 8, 2, 63, 0);
    Image im{0, 0, &p.canvas};
    im.local = p.palette;
    save("sgz46.exe", 320, 200, {}, {im});
  }
  {
    Canvas c = pictures::poppy_vs_wolves();
    draw_centred_title(c, "VS", 200, 10, 1, 0);
    draw_title(c, "PIPACS", 70, 430, 4, 1, 0);
    draw_title(c, "ORDASOK", 390, 430, 4, 1, 0);
    save("sgz47.exe", 640, 480, {{0, 0, 0}, {255, 255, 255}}, {{0, 0, &c}});
  }
  {  // Taller than any mode: it scrolls.
    Canvas c = pictures::boy_in_helmet();
    draw_centred_title(c, "VIRTUAL REALITY", 30, 5, 15, 1);
    save("sgz48.exe", 640, 800, ega_palette(), {{0, 0, &c}});
  }
  {  // Two images on one screen, a comment block before them.
    pictures::Picture back = pictures::cube_land();
    Canvas inset = pictures::cube_land_visor();
    draw_centred_title(back.canvas, "VIRTUAL REALITY", 8, 2, pictures::kWhite256, pictures::kBlack256);
    save("sgz49.exe", 320, 200, back.palette, {{0, 0, &back.canvas}, {96, 40, &inset}},
         "Byte Herald 05 picture supplement");
  }
  return ok ? 0 : 1;
}

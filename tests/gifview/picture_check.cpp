// SPDX-License-Identifier: MIT
#include "tests/gifview/picture_check.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <set>

namespace gifview_e2e {

GifPicture read_gif(const std::string& path) {
  GifPicture out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return out;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.index.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  out.covered.assign(out.index.size(), false);
  const ColorMapObject* map = gif->SColorMap;
  if (!map && gif->ImageCount > 0) map = gif->SavedImages[0].ImageDesc.ColorMap;
  for (int i = 0; map && i < map->ColorCount; ++i) {
    out.colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  for (int n = 0; n < gif->ImageCount; ++n) {
    const SavedImage& im = gif->SavedImages[n];
    const GifImageDesc& d = im.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int sx = d.Left + x, sy = d.Top + y;
        if (sx >= out.width || sy >= out.height) continue;
        const std::size_t at = static_cast<std::size_t>(sy) * out.width + sx;
        out.index[at] = im.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
        out.covered[at] = true;
      }
    }
  }
  DGifCloseFile(gif, &error);
  out.ok = true;
  return out;
}

Snapshot read_png(const std::string& path) {
  Snapshot out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    out.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  out.ok = true;
  return out;
}

uint8_t dac_shown(uint8_t c) {
  const uint8_t v = c / 4;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

uint8_t ega_shown(uint8_t c) {
  return static_cast<uint8_t>(85 * (c < 64 ? 0 : c < 128 ? 1 : c < 192 ? 2 : 3));
}

namespace {

Rgb shown_256(Rgb c) {
  return {dac_shown(c.r), dac_shown(c.g), dac_shown(c.b)};
}
Rgb shown_16(Rgb c) {
  return {ega_shown(c.r), ega_shown(c.g), ega_shown(c.b)};
}

int level_distance(Rgb a, Rgb b) {
  const int r = a.r / 85 - b.r / 85, g = a.g / 85 - b.g / 85, bl = a.b / 85 - b.b / 85;
  return r * r + g * g + bl * bl;
}

std::string text(Rgb c) {
  char s[16];
  std::snprintf(s, sizeof s, "%02X%02X%02X", c.r, c.g, c.b);
  return s;
}

}  // namespace

int compare_screen(const GifPicture& gif, const Snapshot& shot, const std::string& kind, int scroll,
                   int scale_x, int scale_y) {
  std::set<uint32_t> seen;
  for (const Rgb& p : shot.pixels) seen.insert(uint32_t{p.r} << 16 | p.g << 8 | p.b);
  if (kind == "reduced") {
    EXPECT_LE(seen.size(), 16u);
  }
  int differ = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int gx = x / scale_x, gy = (y + scroll) / scale_y;
      const Rgb got = shot.at(x, y);
      const bool inside = gx < gif.width && gy < gif.height;
      const std::size_t at = static_cast<std::size_t>(gy) * gif.width + gx;
      if (!inside || !gif.covered[at]) {
        if (kind == "reduced") continue;  // whatever register 0 became
        const uint8_t zero = 0;
        const Rgb c = gif.colours.empty() ? Rgb{} : gif.colours[zero];
        const Rgb want = kind == "256" ? shown_256(c) : kind == "16" ? shown_16(c) : Rgb{};
        if (!(got == want) && ++differ <= 3)
          ADD_FAILURE() << "outside at " << x << "," << y << ": " << text(got);
        continue;
      }
      const uint8_t index = gif.index[at];
      const Rgb colour = index < gif.colours.size() ? gif.colours[index] : Rgb{};
      bool good = false;
      Rgb want{};
      if (kind == "256") {
        want = shown_256(colour);
        good = got == want;
      } else if (kind == "16") {
        want = shown_16(colour);
        good = got == want;
      } else if (kind == "2") {
        want = index ? Rgb{0xAA, 0xAA, 0xAA} : Rgb{};
        good = got == want;
      } else {
        // Exact when the colour's EGA value is on the screen anywhere (so it is a register),
        // else one of the nearest registers.
        want = shown_16(colour);
        const bool present = seen.count(uint32_t{want.r} << 16 | want.g << 8 | want.b) > 0;
        good = present ? got == want : true;
        if (!present) {
          const int d = level_distance(got, want);
          for (uint32_t s : seen) {
            const Rgb other{static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8),
                            static_cast<uint8_t>(s)};
            if (level_distance(other, want) < d) good = false;
          }
        }
      }
      if (!good && ++differ <= 3) {
        ADD_FAILURE() << kind << " pixel " << x << "," << y << " index " << int(index) << ": got "
                      << text(got) << " want " << text(want);
      }
    }
  }
  return differ;
}

}  // namespace gifview_e2e

// SPDX-License-Identifier: MIT
#include "tests/support/gif_pictures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/gif_writer.h"
#include "formats/lzw_encode.h"

namespace bh_test {

namespace {

bool append(void* context, const uint8_t* bytes, uint32_t count) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), bytes, bytes + count);
  return true;
}

struct Rows {
  const Bytes* pixels;
  int w;
  static const uint8_t* row(void* context, uint16_t r) {
    const auto* rows = static_cast<Rows*>(context);
    return rows->pixels->data() + static_cast<std::size_t>(r) * rows->w;
  }
};

}  // namespace

uint8_t test_colour(int colours, int i, int c) {
  if (colours <= 16) return static_cast<uint8_t>(85 * ((i >> (2 * c)) & 3));
  return static_cast<uint8_t>(c == 0 ? i : c == 1 ? 255 - i : (i * 3) & 255);
}

Bytes test_colour_table(int colours) {
  Bytes table;
  for (int i = 0; i < colours; ++i) {
    for (int c = 0; c < 3; ++c) table.push_back(test_colour(colours, i, c));
  }
  return table;
}

uint8_t Bands::operator()(int x, int y, int colours) const {
  if (noise_every != 0) {
    const uint32_t noise = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
    if (noise % noise_every == 0) return static_cast<uint8_t>(noise % colours);
  }
  return static_cast<uint8_t>((x / across + y / down) % colours);
}

Bytes pixels_of(int w, int h, const std::function<uint8_t(int x, int y)>& pixel) {
  Bytes pixels;
  pixels.reserve(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(pixel(x, y));
  }
  return pixels;
}

Bytes plasma_pixels(int w, int h, int colours) {
  return pixels_of(w, h, [&](int x, int y) {
    const double v = std::sin(x / 37.0) + std::sin(y / 23.0) + std::sin((x + y) / 51.0) +
                     std::sin(std::hypot(x - w / 2.0, y - h / 2.0) / 29.0);
    return static_cast<uint8_t>((v + 4) / 8 * (colours - 1) + 0.5);
  });
}

Bytes cube_colour_table() {
  Bytes table;
  for (int i = 0; i < 256; ++i) {
    table.push_back(static_cast<uint8_t>((i >> 5) * 255 / 7));
    table.push_back(static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7));
    table.push_back(static_cast<uint8_t>((i & 3) * 255 / 3));
  }
  return table;
}

namespace {

// The scene's colour at (x, y), component c, on 0-255: broad gradients and shapes with a fine
// texture over them, as skin, sky and foliage.
double scene(int x, int y, int w, int h, int c) {
  const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
  const double broad = 0.5 + 0.35 * std::sin(6.0 * u + 2.1 * c) * std::cos(4.0 * v - 1.3 * c) +
                       0.15 * std::sin(std::hypot(u - 0.4, v - 0.6) * (18.0 + 5.0 * c));
  const double texture =
      0.06 * std::sin(x * 0.9 + c) * std::sin(y * 1.3 - c) + 0.04 * std::sin((x + 2 * y) * 0.37);
  return 255.0 * std::clamp(broad + texture, 0.0, 1.0);
}

int nearest_colour(const Bytes& table, const double rgb[3]) {
  int best = 0;
  double best_distance = 1e30;
  for (std::size_t i = 0; i + 2 < table.size(); i += 3) {
    double d = 0;
    for (int c = 0; c < 3; ++c) d += (rgb[c] - table[i + c]) * (rgb[c] - table[i + c]);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i / 3);
    }
  }
  return best;
}

}  // namespace

Bytes photo_pixels(int w, int h, const Bytes& table) {
  Bytes pixels(static_cast<std::size_t>(w) * h);
  // The error carried to this row and the next, per component, with a pixel of margin each side.
  std::vector<double> here(3 * (w + 2)), below(3 * (w + 2));
  for (int y = 0; y < h; ++y) {
    std::swap(here, below);
    std::fill(below.begin(), below.end(), 0.0);
    for (int x = 0; x < w; ++x) {
      double want[3];
      for (int c = 0; c < 3; ++c)
        want[c] = std::clamp(scene(x, y, w, h, c) + here[3 * (x + 1) + c], 0.0, 255.0);
      const int k = nearest_colour(table, want);
      pixels[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(k);
      for (int c = 0; c < 3; ++c) {
        const double error = want[c] - table[3 * k + c];
        here[3 * (x + 2) + c] += error * 7 / 16;
        below[3 * x + c] += error * 3 / 16;
        below[3 * (x + 1) + c] += error * 5 / 16;
        below[3 * (x + 2) + c] += error * 1 / 16;
      }
    }
  }
  return pixels;
}

std::optional<Bytes> encode_gif(int w, int h, const Bytes& colour_table, const Bytes& pixels,
                                uint32_t buffer_size, bool interlaced) {
  Bytes out;
  auto tables = std::make_unique<formats::LzwTables>();
  Bytes buffer(buffer_size + 300);  // the encoder's margin past a full buffer
  formats::LzwEncoder e;
  e.tables = tables.get();
  e.buffer = buffer.data();
  e.buffer_size = buffer_size;
  e.output = append;
  e.output_context = &out;
  formats::GifPicture picture;
  picture.width = static_cast<uint16_t>(w);
  picture.height = static_cast<uint16_t>(h);
  picture.bits = formats::colour_bits(static_cast<uint16_t>(colour_table.size() / 3));
  picture.colour_table = colour_table.data();
  picture.interlaced = interlaced;
  Rows rows{&pixels, w};
  if (formats::write_gif_file(e, picture, {Rows::row, nullptr, &rows}) != 0) return std::nullopt;
  return out;
}

std::optional<Bytes> band_picture(int w, int h, int colours, const Bands& bands, uint32_t buffer_size) {
  return encode_gif(w, h, test_colour_table(colours),
                    pixels_of(w, h, [&](int x, int y) { return bands(x, y, colours); }), buffer_size);
}

}  // namespace bh_test

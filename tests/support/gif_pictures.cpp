// SPDX-License-Identifier: MIT
#include "tests/support/gif_pictures.h"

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

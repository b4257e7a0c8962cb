// SPDX-License-Identifier: MIT
#include <fstream>

#include "disk/stills/still_writers.h"
#include "formats/byte_order.h"
#include "formats/pcx_runs.h"

namespace stills_disk {

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, int at, uint16_t v) {
  formats::write_le16(out.data() + at, v);
}

bool append(void* context, const uint8_t* bytes, uint32_t count) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), bytes, bytes + count);
  return true;
}

Bytes header() {
  Bytes h(128, 0);
  h[0] = 10;  // ZSoft
  h[1] = 5;   // version with the palette of 256 colours at the end
  h[2] = 1;   // run-length coding
  h[3] = 8;   // bits per pixel
  put16(h, 8, Picture::kWidth - 1);
  put16(h, 10, Picture::kHeight - 1);
  put16(h, 12, 320);
  put16(h, 14, 200);
  h[65] = 1;  // planes
  put16(h, 66, Picture::kWidth);
  put16(h, 68, 1);  // a colour palette
  return h;
}

// A row is a scan line of one plane: its runs end with it.
void put_row(Bytes& out, const uint8_t* row, int n) {
  uint8_t buffer[256];
  formats::PcxPacker p;
  p.buffer = buffer;
  p.size = sizeof buffer;
  p.sink = {append, &out};
  formats::pcx_take_bytes(p, row, static_cast<uint32_t>(n));
  formats::pcx_finish(p);
}

}  // namespace

bool write_pcx(const std::string& path, const Picture& picture) {
  Bytes file = header();
  for (int y = 0; y < Picture::kHeight; ++y)
    put_row(file, picture.pixels.data() + y * Picture::kWidth, Picture::kWidth);
  file.push_back(12);
  for (const Rgb& c : picture.palette) file.insert(file.end(), {c.r, c.g, c.b});
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace stills_disk

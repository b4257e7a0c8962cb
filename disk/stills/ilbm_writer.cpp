// SPDX-License-Identifier: MIT
#include <fstream>

#include "disk/stills/still_writers.h"
#include "formats/byte_order.h"
#include "formats/byte_run1.h"

namespace stills_disk {

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, uint16_t v) {
  formats::append_be16(out, v);
}
void put32(Bytes& out, uint32_t v) {
  formats::append_be32(out, v);
}

void put_chunk(Bytes& out, const char* id, const Bytes& data) {
  out.insert(out.end(), id, id + 4);
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
}

Bytes bitmap_header() {
  Bytes h;
  put16(h, Picture::kWidth);
  put16(h, Picture::kHeight);
  put16(h, 0);
  put16(h, 0);
  h.insert(h.end(), {8, 0, 1, 0});  // planes, no mask, byte runs, pad
  put16(h, 0);                      // transparent colour
  h.insert(h.end(), {5, 6});        // the pixel aspect of 320x200 on a 4:3 screen
  put16(h, Picture::kWidth);
  put16(h, Picture::kHeight);
  return h;
}

Bytes body(const Picture& p) {
  constexpr int kRowBytes = Picture::kWidth / 8;
  Bytes out;
  uint8_t plane[kRowBytes];
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int k = 0; k < 8; ++k) {
      for (int i = 0; i < kRowBytes; ++i) plane[i] = 0;
      for (int x = 0; x < Picture::kWidth; ++x) {
        if ((p.pixels[y * Picture::kWidth + x] >> k) & 1)
          plane[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      const Bytes runs = formats::pack_byte_runs(plane, kRowBytes);
      out.insert(out.end(), runs.begin(), runs.end());
    }
  }
  return out;
}

}  // namespace

bool write_ilbm(const std::string& path, const Picture& picture, const std::vector<CyclingRange>& ranges) {
  Bytes form = {'I', 'L', 'B', 'M'};
  put_chunk(form, "BMHD", bitmap_header());
  Bytes colours;
  for (const Rgb& c : picture.palette) colours.insert(colours.end(), {c.r, c.g, c.b});
  put_chunk(form, "CMAP", colours);
  for (const CyclingRange& r : ranges) {
    Bytes crng;
    put16(crng, 0);
    put16(crng, r.rate);
    put16(crng, r.reverse ? 3 : 1);  // active, and downwards when reversed
    crng.insert(crng.end(), {r.low, r.high});
    put_chunk(form, "CRNG", crng);
  }
  put_chunk(form, "BODY", body(picture));
  Bytes file;
  put_chunk(file, "FORM", form);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace stills_disk

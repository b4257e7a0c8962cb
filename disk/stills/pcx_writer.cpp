// SPDX-License-Identifier: MIT
#include <fstream>

#include "disk/stills/still_writers.h"

namespace stills_disk {

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, int at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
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

// Runs of up to 63; a single byte of 0xC0 or more needs a run of one.
void put_row(Bytes& out, const uint8_t* row, int n) {
  for (int i = 0; i < n;) {
    int run = 1;
    while (i + run < n && run < 63 && row[i + run] == row[i]) ++run;
    if (run > 1 || row[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(row[i]);
    i += run;
  }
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

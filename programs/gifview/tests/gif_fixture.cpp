// SPDX-License-Identifier: MIT
#include "programs/gifview/tests/gif_fixture.h"

#include <cstring>
#include <memory>

#include "programs/gifview/colour_mapping.h"
#include "programs/gifview/gif_reader.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/tests/viewer_record.h"

namespace gifview_test {

void CodeStream::put(unsigned code, int width) {
  accumulator |= code << pending;
  pending += width;
  while (pending >= 8) {
    data.push_back(static_cast<uint8_t>(accumulator));
    accumulator >>= 8;
    pending -= 8;
  }
}

Bytes CodeStream::blocks(int block, bool terminate) {
  Bytes all = data;
  if (pending > 0) all.push_back(static_cast<uint8_t>(accumulator));
  Bytes out;
  for (std::size_t i = 0; i < all.size(); i += block) {
    const std::size_t n = std::min<std::size_t>(block, all.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), all.begin() + i, all.begin() + i + n);
  }
  if (terminate) out.push_back(0);
  return out;
}

Bytes header(int width, int height, int colours, const char* signature) {
  Bytes b(signature, signature + 6);
  b.push_back(static_cast<uint8_t>(width));
  b.push_back(static_cast<uint8_t>(width >> 8));
  b.push_back(static_cast<uint8_t>(height));
  b.push_back(static_cast<uint8_t>(height >> 8));
  int code = 0;
  while ((2 << code) < colours) ++code;
  b.push_back(static_cast<uint8_t>(colours ? 0x80 | code : 7));
  b.push_back(0);
  b.push_back(0);
  for (int i = 0; colours && i < (2 << code); ++i) {
    const uint8_t v = static_cast<uint8_t>(i * 255 / ((2 << code) - 1));
    b.insert(b.end(), {v, v, v});
  }
  return b;
}

Bytes image(int left, int top, int width, int height, uint8_t flags, int min_code_size) {
  Bytes b = {0x2C};
  for (int v : {left, top, width, height}) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  b.push_back(flags);
  if (flags & 0x80) {
    for (int i = 0; i < (2 << (flags & 7)); ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  }
  b.push_back(static_cast<uint8_t>(min_code_size));
  return b;
}

void append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

namespace {

struct Collector {
  Decoded* out;
};

void collect_line(void* context, const uint8_t* pixels) {
  Decoded& d = *static_cast<Collector*>(context)->out;
  d.lines.emplace_back(pixels, pixels + gifview_test::pic.line_width);
  ++d.lines_per_image.back();
}

}  // namespace

Decoded decode_all(const Bytes& file, uint16_t buffer_size) {
  using namespace gifview;
  Decoded d;
  pic = PictureState{};
  pic.vga_mode_selected = 1;
  std::vector<uint8_t> buffer(buffer_size);
  read_from_memory(file.data(), file.size(), buffer.data(), buffer_size);
  d.header_result = read_header(false);
  if (d.header_result < 0) return d;
  pic.vga_mode_selected = 1;
  auto work = std::make_unique<LzwWork>();
  std::vector<uint8_t> line;
  Collector collector{&d};
  while (next_block() == 1) {
    read_image_descriptor();
    map_colours(pic.color_count);
    pic.first_image = false;
    line.assign(std::max<std::size_t>(pic.line_width, 1), 0);
    LineWriter writer;
    writer.put_line = collect_line;
    writer.context = &collector;
    writer.visible_width = pic.line_width;
    d.lines_per_image.push_back(0);
    const int r = decode_image(*work, line.data(), writer);
    d.results.push_back(r);
    if (r < 0) break;
  }
  return d;
}

}  // namespace gifview_test

// SPDX-License-Identifier: MIT
#include "platform/record/gif_frames.h"

#include <array>
#include <cstring>
#include <memory>

#include "formats/byte_order.h"
#include "formats/gif_writer.h"

namespace pc {
namespace {

// The closest colour of the table, for a picture with more than 256 (which the adapter cannot show).
uint8_t nearest(const std::vector<uint32_t>& colours, uint32_t rgb) {
  int best = 0;
  int64_t best_distance = INT64_MAX;
  for (size_t i = 0; i < colours.size(); ++i) {
    int64_t d = 0;
    for (int shift : {16, 8, 0}) {
      const int64_t c = static_cast<int64_t>((colours[i] >> shift) & 0xFF) - ((rgb >> shift) & 0xFF);
      d += c * c;
    }
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

bool append_output(void* context, const uint8_t* bytes, uint32_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), bytes, bytes + count);
  return true;
}

struct Rows {
  const IndexedFrame* frame;
  static const uint8_t* row(void* self, uint16_t r) {
    const IndexedFrame& f = *static_cast<Rows*>(self)->frame;
    return &f.pixels[static_cast<size_t>(r) * f.width];
  }
};

}  // namespace

IndexedFrame index_picture(const Picture& picture) {
  IndexedFrame out;
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  // Open addressing over 1024 slots: a slot holds colour + 1 << 24 | index, 0 when free.
  std::array<uint64_t, 1024> slots{};
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint32_t rgb = picture.pixels[i] & 0xFFFFFF;
    size_t slot = (rgb * 2654435761u) >> 22;
    for (;;) {
      const uint64_t s = slots[slot];
      if (s == 0) {
        if (out.colours.size() == 256) {
          out.pixels[i] = nearest(out.colours, rgb);
          break;
        }
        slots[slot] = (uint64_t{rgb} + 1) << 8 | out.colours.size();
        out.pixels[i] = static_cast<uint8_t>(out.colours.size());
        out.colours.push_back(rgb);
        break;
      }
      if ((s >> 8) == uint64_t{rgb} + 1) {
        out.pixels[i] = static_cast<uint8_t>(s & 0xFF);
        break;
      }
      slot = (slot + 1) & 1023;
    }
  }
  if (out.colours.empty()) out.colours.push_back(0);
  return out;
}

uint64_t frame_hash(const Picture& picture) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the size and the pixels
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
  mix(static_cast<uint64_t>(picture.width) << 32 | static_cast<uint32_t>(picture.height));
  for (uint32_t p : picture.pixels) mix(p & 0xFFFFFF);
  return h;
}

std::vector<uint8_t> gif_header(uint16_t width, uint16_t height) {
  std::vector<uint8_t> out;
  for (char c : std::string_view("GIF89a")) out.push_back(static_cast<uint8_t>(c));
  formats::append_le16(out, width);
  formats::append_le16(out, height);
  out.insert(out.end(), {0x00, 0x00, 0x00});  // no global colour table
  const char* loop = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
  out.insert(out.end(), loop, loop + 19);
  return out;
}

std::vector<uint8_t> gif_frame(const IndexedFrame& frame, uint16_t delay_cs) {
  std::vector<uint8_t> out = {0x21, 0xF9, 0x04, kKeepFrame};
  formats::append_le16(out, delay_cs);
  out.insert(out.end(), {0x00, 0x00});
  uint16_t bits = 1;
  while ((1u << bits) < frame.colours.size()) ++bits;
  out.push_back(0x2C);
  formats::append_le16(out, 0);
  formats::append_le16(out, 0);
  formats::append_le16(out, static_cast<uint16_t>(frame.width));
  formats::append_le16(out, static_cast<uint16_t>(frame.height));
  out.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));  // a colour table of its own
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const uint32_t rgb = i < frame.colours.size() ? frame.colours[i] : 0;
    out.insert(out.end(),
               {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
  }
  const uint16_t min_code_size = formats::gif_min_code_size(bits);
  out.push_back(static_cast<uint8_t>(min_code_size));

  auto tables = std::make_unique<formats::LzwTables>();
  std::vector<uint8_t> buffer(4096 + 300);
  formats::LzwEncoder e;
  e.tables = tables.get();
  e.buffer = buffer.data();
  e.buffer_size = 4096;
  e.output = append_output;
  e.output_context = &out;
  Rows rows{&frame};
  const formats::GifRows source{Rows::row, nullptr, &rows};
  if (formats::encode_gif_rows(e, static_cast<uint16_t>(frame.width), static_cast<uint16_t>(frame.height),
                               min_code_size, false, source) != 0) {
    return {};
  }
  return out;  // the encoder's end is the image's terminator and the file's trailer
}

}  // namespace pc

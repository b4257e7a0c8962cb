// SPDX-License-Identifier: MIT
#include "formats/gif_writer.h"

#include <cstring>
#include <vector>

#include "formats/byte_order.h"

namespace formats {

namespace {

constexpr uint8_t kPassStart[4] = {0, 4, 2, 1};
constexpr uint8_t kPassStep[4] = {8, 8, 4, 2};

}  // namespace

uint16_t colour_bits(uint16_t colours) {
  uint16_t bits = 0;
  while (colours > 1 && !(colours & 1)) {
    colours >>= 1;
    ++bits;
  }
  return bits;
}

uint16_t gif_min_code_size(uint16_t bits) {
  return bits < 2 ? 2 : bits;
}

void gif_screen_descriptor(uint8_t out[13], uint16_t width, uint16_t height, uint16_t bits) {
  std::memcpy(out, "GIF87a", 6);
  write_le16(out + 6, width);
  write_le16(out + 8, height);
  out[10] = static_cast<uint8_t>(0x90 + (bits - 1));
  out[11] = 0;
  out[12] = 0;
}

void gif_image_descriptor(uint8_t out[10], uint16_t width, uint16_t height, uint16_t bits, bool interlaced) {
  write_le16(out, 0);
  write_le16(out + 2, 0);
  write_le16(out + 4, width);
  write_le16(out + 6, height);
  out[8] = static_cast<uint8_t>((bits - 1) | (interlaced ? 0x40 : 0));
  out[9] = static_cast<uint8_t>(gif_min_code_size(bits));
}

uint16_t gif_output_row(uint16_t index, uint16_t height, bool interlaced) {
  if (!interlaced) return index;
  for (int pass = 0; pass < 4; ++pass) {
    const uint32_t rows =
        height > kPassStart[pass] ? (height - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass] : 0;
    if (index < rows) return static_cast<uint16_t>(kPassStart[pass] + index * kPassStep[pass]);
    index = static_cast<uint16_t>(index - rows);
  }
  return height;
}

int encode_gif_rows(LzwEncoder& e, uint16_t width, uint16_t height, uint16_t min_code_size, bool interlaced,
                    const GifRows& rows) {
  if (lzw_start(e, min_code_size) != 0) return -3;
  for (uint16_t i = 0; i < height; ++i) {
    const uint8_t* pixels = rows.row(rows.context, gif_output_row(i, height, interlaced));
    if (!pixels || lzw_put_pixels(e, pixels, width) != 0) return -3;
    if (rows.row_done) rows.row_done(rows.context, static_cast<uint16_t>(i + 1));
  }
  return lzw_finish(e);
}

int write_gif_file(LzwEncoder& e, const GifPicture& picture, const GifRows& rows) {
  uint8_t header[13];
  gif_screen_descriptor(header, picture.width, picture.height, picture.bits);
  if (!e.output(e.output_context, header, sizeof header)) return -3;
  const uint32_t table_bytes = 3u << picture.bits;
  std::vector<uint8_t> table(picture.colour_table, picture.colour_table + table_bytes);
  table.push_back(0x2C);
  if (!e.output(e.output_context, table.data(), static_cast<uint32_t>(table.size()))) return -3;
  uint8_t descriptor[10];
  gif_image_descriptor(descriptor, picture.width, picture.height, picture.bits, picture.interlaced);
  if (!e.output(e.output_context, descriptor, sizeof descriptor)) return -3;
  return encode_gif_rows(e, picture.width, picture.height, descriptor[9], picture.interlaced, rows);
}

}  // namespace formats

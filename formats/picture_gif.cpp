// SPDX-License-Identifier: MIT
#include "formats/picture_gif.h"

#include <cstring>
#include <memory>

#include "formats/gif_writer.h"
#include "formats/lzw_encode.h"

namespace formats {
namespace {

// Turns an indexed picture into GIF87a bytes in memory, and tells from a file's first six bytes
// which GIF version it claims. The picture is checked and its colour table padded, then the GIF
// writer draws pixel rows through Rows and hands its output to append, which grows the result.
constexpr uint32_t kBufferSize = 16384;

bool append(void* context, const uint8_t* bytes, uint32_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), bytes, bytes + count);
  return true;
}

struct Rows {
  const IndexedPicture* picture;
  static const uint8_t* row(void* context, uint16_t r) {
    const auto* rows = static_cast<const Rows*>(context);
    return rows->picture->index.data() + std::size_t{r} * rows->picture->width;
  }
};

}  // namespace

std::vector<uint8_t> gif87a_of(const IndexedPicture& picture) {
  const std::size_t colours = picture.colour_count();
  // Past this check the casts of both sides to 16 bits lose nothing, and Rows::row stays inside
  // `index` for every row below the height.
  if (picture.width == 0 || picture.height == 0 || picture.width > 65535 || picture.height > 65535 ||
      colours == 0 || colours > 256 || picture.index.size() != std::size_t{picture.width} * picture.height) {
    return {};
  }
  // The smallest bit count, at least 1, that numbers all the colours: 5 colours give 3 bits and a
  // table of 3 << 3 = 24 bytes, of which the last 9 stay zero.
  uint16_t bits = 1;
  while ((std::size_t{1} << bits) < colours) ++bits;
  std::vector<uint8_t> table(3u << bits, 0);
  std::memcpy(table.data(), picture.colours.data(), picture.colours.size());
  std::vector<uint8_t> out;
  out.reserve(picture.index.size() / 2 + 1024);
  auto tables = std::make_unique<LzwTables>();
  std::vector<uint8_t> buffer(kBufferSize + 300);
  LzwEncoder e;
  e.tables = tables.get();
  e.buffer = buffer.data();
  e.buffer_size = kBufferSize;
  e.output = append;
  e.output_context = &out;
  GifPicture gif;
  gif.width = static_cast<uint16_t>(picture.width);
  gif.height = static_cast<uint16_t>(picture.height);
  gif.bits = bits;
  gif.colour_table = table.data();
  Rows rows{&picture};
  // A failed write drops whatever `out` has gathered, so the caller never gets part of a file.
  if (write_gif_file(e, gif, {Rows::row, nullptr, &rows}) != 0) return {};
  return out;
}

GifKind gif_kind(const uint8_t* bytes, std::size_t size) {
  if (size < 6) return GifKind::not_gif;
  if (std::memcmp(bytes, "GIF87a", 6) == 0) return GifKind::gif87a;
  if (std::memcmp(bytes, "GIF89a", 6) == 0) return GifKind::gif89a;
  return GifKind::not_gif;
}

}  // namespace formats

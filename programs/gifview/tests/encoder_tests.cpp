// SPDX-License-Identifier: MIT
// The GIF writer's LZW encoder: its sub-blocks, code widths and clears, read back by giflib and by
// the viewer's decoder.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>

#include "formats/gif_writer.h"
#include "programs/gifview/tests/gif_fixture.h"
#include "tests/support/gif_pictures.h"

namespace {

using namespace gifview_test;

// A whole file through the writer's one entry point: header, table, descriptor, data, trailer;
// `colours` grey levels.
Bytes write_file(int w, int h, int colours, const Bytes& pixels, bool interlaced,
                 uint32_t buffer_size = 4000) {
  Bytes table(static_cast<std::size_t>(colours) * 3);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i / 3);
  auto file = bh_test::encode_gif(w, h, table, pixels, buffer_size, interlaced);
  EXPECT_TRUE(file.has_value());
  return file.value_or(Bytes{});
}

Bytes giflib_pixels(const Bytes& file, int& error) {
  struct Source {
    const Bytes* bytes;
    std::size_t pos = 0;
    static int read(GifFileType* gif, GifByteType* to, int n) {
      auto* s = static_cast<Source*>(gif->UserData);
      const int k = static_cast<int>(std::min<std::size_t>(n, s->bytes->size() - s->pos));
      std::copy(s->bytes->begin() + s->pos, s->bytes->begin() + s->pos + k, to);
      s->pos += k;
      return k;
    }
  } source{&file};
  GifFileType* gif = DGifOpen(&source, Source::read, &error);
  if (!gif) return {};
  Bytes pixels;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const SavedImage& im = gif->SavedImages[0];
    pixels.assign(im.RasterBits, im.RasterBits + im.ImageDesc.Width * im.ImageDesc.Height);
  } else {
    error = gif->Error;
  }
  DGifCloseFile(gif, nullptr);
  return pixels;
}

TEST(LzwEncoder, TwoColoursUseMinimumCodeSizeTwo) {
  const Bytes pixels = {0, 1, 1, 0};
  const Bytes f = write_file(2, 2, 2, pixels, false);
  EXPECT_EQ(f[10], 0x90);  // table present, resolution field 1, size code 0
  EXPECT_EQ(f.size(), 13u + 6 + 1 + 9 + 1 + 1 + f[13 + 6 + 1 + 9 + 1] + 2);
  EXPECT_EQ(f[13 + 6 + 1 + 9], 2);  // minimum code size
  // Clear 4 (3 bits), 0, 1, 1, 0 (3 bits until the table reaches 8), end 5.
  const uint8_t* data = &f[13 + 6 + 1 + 10];
  const uint32_t bits = data[1] | data[2] << 8 | data[3] << 16;
  EXPECT_EQ(bits & 7, 4u);
  EXPECT_EQ((bits >> 3) & 7, 0u);
  EXPECT_EQ((bits >> 6) & 7, 1u);
  // A picture in one sub-block: its true length, the terminator, the trailer.
  EXPECT_EQ(f[f.size() - 2], 0);
  EXPECT_EQ(f.back(), 0x3B);
  Decoded d = decode_all(f);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[1], (Bytes{1, 0}));
}

// Walks the sub-blocks of the image data: every one but the last holds 254 bytes.
std::vector<int> sub_block_sizes(const Bytes& f, std::size_t data_start) {
  std::vector<int> sizes;
  std::size_t p = data_start;
  while (p < f.size() && f[p] != 0) {
    sizes.push_back(f[p]);
    p += f[p] + 1;
  }
  EXPECT_EQ(p + 2, f.size());
  EXPECT_EQ(f.back(), 0x3B);
  return sizes;
}

TEST(LzwEncoder, SubBlocksOf254BytesWrittenBetweenBlocks) {
  std::mt19937 random(3);
  Bytes pixels(320 * 200);
  for (auto& p : pixels)
    p = static_cast<uint8_t>(random() % 256);  // noise: codes at 9 to 12 bits, many clears
  for (uint32_t buffer : {300u, 4000u, 65000u}) {
    const Bytes f = write_file(320, 200, 256, pixels, false, buffer);
    const auto sizes = sub_block_sizes(f, 13 + 768 + 1 + 10);
    ASSERT_GT(sizes.size(), 10u);
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) ASSERT_EQ(sizes[i], 254) << i;
    int error = 0;
    EXPECT_EQ(giflib_pixels(f, error), pixels) << error;
    Decoded d = decode_all(f);
    ASSERT_EQ(d.lines.size(), 200u);
    EXPECT_EQ(d.lines[199], Bytes(pixels.end() - 320, pixels.end()));
  }
}

TEST(LzwEncoder, DataEndingOnAFullSubBlock) {
  // Find a picture length whose data fills its sub-blocks exactly: the file then ends with the
  // full block, 00h and 3Bh.
  bool seen = false;
  std::mt19937 random(11);
  Bytes noise(3000);
  for (auto& p : noise) p = random() % 16;
  for (int n = 200; n < 3000 && !seen; ++n) {
    const Bytes pixels(noise.begin(), noise.begin() + n);
    const Bytes f = write_file(n, 1, 16, pixels, false);
    const auto sizes = sub_block_sizes(f, 13 + 48 + 1 + 10);
    if (sizes.back() != 254) continue;
    seen = true;
    int error = 0;
    EXPECT_EQ(giflib_pixels(f, error), pixels);
  }
  EXPECT_TRUE(seen);
}

TEST(LzwEncoder, WidthsGrowToTwelveAndClearAfterAFullTable) {
  std::mt19937 random(8);
  for (int colours : {2, 4, 16, 256}) {
    Bytes pixels(200 * 150);
    for (auto& p : pixels) p = static_cast<uint8_t>(random() % colours);
    const Bytes f = write_file(200, 150, colours, pixels, false);
    int error = 0;
    EXPECT_EQ(giflib_pixels(f, error), pixels) << colours;
    Decoded d = decode_all(f);
    ASSERT_EQ(d.results.size(), 1u);
    EXPECT_EQ(d.results[0], 200);
    ASSERT_EQ(d.lines.size(), 150u);
  }
}

TEST(LzwEncoder, InterlacedRowsInPassOrder) {
  const std::vector<std::vector<int>> expected = {{0}, {0, 1}, {0, 2, 1}, {0, 2, 1, 3}, {0, 4, 2, 1, 3}};
  for (int h = 1; h <= 5; ++h) {
    std::vector<int> rows;
    for (int i = 0; i < h; ++i)
      rows.push_back(formats::gif_output_row(static_cast<uint16_t>(i), static_cast<uint16_t>(h), true));
    EXPECT_EQ(rows, expected[h - 1]) << h;
  }
  std::vector<int> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(formats::gif_output_row(static_cast<uint16_t>(i), 20, true));
  EXPECT_EQ(rows, (std::vector<int>{0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
}

}  // namespace

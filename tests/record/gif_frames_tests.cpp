// SPDX-License-Identifier: MIT
// The recorder's frames decoded by giflib: the colours of every pixel, any number of colours.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/record/gif_frames.h"
#include "tests/record/gif_reading.h"

namespace {

struct Memory {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  static int read(GifFileType* gif, GifByteType* out, int count) {
    auto* m = static_cast<Memory*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), m->bytes.size() - m->at);
    std::memcpy(out, m->bytes.data() + m->at, n);
    m->at += n;
    return static_cast<int>(n);
  }
};

std::vector<record_test::RgbFrame> decode(std::vector<uint8_t> bytes) {
  Memory memory{std::move(bytes)};
  int error = 0;
  GifFileType* gif = DGifOpen(&memory, Memory::read, &error);
  if (gif == nullptr) return {};
  std::vector<record_test::RgbFrame> frames;
  if (DGifSlurp(gif) == GIF_OK) frames = record_test::frames_of(gif);
  DGifCloseFile(gif, &error);
  return frames;
}

pc::Picture picture_of(int width, int height, uint32_t (*colour)(int x, int y)) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.pixels.push_back(0xFF000000u | colour(x, y));
  }
  return p;
}

TEST(GifFrames, EveryPixelComesBackInItsColour) {
  const struct {
    const char* what;
    int width, height;
    uint32_t (*colour)(int, int);
    size_t table;  // colours in the frame's table
  } cases[] = {
      {"one colour", 9, 3, [](int, int) { return 0x123456u; }, 1},
      {"two colours, odd width", 33, 7, [](int x, int) { return x % 2 ? 0xFFFFFFu : 0u; }, 2},
      {"sixteen text colours", 720, 16,
       [](int x, int y) { return static_cast<uint32_t>(((x / 9 + y) % 16) * 0x0A0A0A); }, 16},
      {"256 colours", 320, 8, [](int x, int) { return static_cast<uint32_t>(x % 256) * 0x010203u; }, 256},
  };
  for (const auto& c : cases) {
    const pc::Picture p = picture_of(c.width, c.height, c.colour);
    const pc::IndexedFrame indexed = pc::index_picture(p);
    EXPECT_EQ(indexed.colours.size(), c.table) << c.what;
    std::vector<uint8_t> file =
        pc::gif_header(static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height));
    const std::vector<uint8_t> frame = pc::gif_frame(indexed, 7);
    ASSERT_FALSE(frame.empty()) << c.what;
    EXPECT_EQ(frame.back(), 0x3B) << "a frame ends with the trailer";
    file.insert(file.end(), frame.begin(), frame.end());
    const auto frames = decode(file);
    ASSERT_EQ(frames.size(), 1u) << c.what;
    EXPECT_EQ(frames[0].width, c.width);
    EXPECT_EQ(frames[0].delay_cs, 7);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      ASSERT_EQ(frames[0].pixels[i], p.pixels[i] & 0xFFFFFF) << c.what << " pixel " << i;
    }
  }
}

TEST(GifFrames, MoreThan256ColoursTakeTheNearest) {
  const pc::Picture p =
      picture_of(300, 2, [](int x, int y) { return static_cast<uint32_t>(x * 2 + y) << 8; });
  const pc::IndexedFrame indexed = pc::index_picture(p);
  EXPECT_EQ(indexed.colours.size(), 256u);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const int want = static_cast<int>((p.pixels[i] >> 8) & 0xFF);
    const int got = static_cast<int>((indexed.colours[indexed.pixels[i]] >> 8) & 0xFF);
    ASSERT_LE(std::abs(want - got), 90) << i;  // the first 256 colours are a ramp up to 0xFF
  }
}

TEST(GifFrames, TheHashSeesSizeAndPixels) {
  const pc::Picture a = picture_of(4, 4, [](int, int) { return 0u; });
  pc::Picture b = a;
  b.pixels[5] = 0xFF000001;
  const pc::Picture c = picture_of(8, 2, [](int, int) { return 0u; });
  EXPECT_NE(pc::frame_hash(a), pc::frame_hash(b));
  EXPECT_NE(pc::frame_hash(a), pc::frame_hash(c));
  EXPECT_EQ(pc::frame_hash(a), pc::frame_hash(picture_of(4, 4, [](int, int) { return 0u; })));
}

}  // namespace

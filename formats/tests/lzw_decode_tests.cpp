// SPDX-License-Identifier: MIT
// The LZW encoder's image data read back by the decoder, through read buffers of every size: the
// lines, the pixel map, where the input stands afterwards, and the decoder's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "formats/gif_writer.h"
#include "formats/lzw_decode.h"
#include "formats/lzw_encode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The encoder's output in these tests: `context` is the Bytes to grow. It reports success every
// time, so a nonzero result in encode does not come from here.
bool append(void* context, const uint8_t* bytes, uint32_t count) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), bytes, bytes + count);
  return true;
}

struct Picture {
  uint16_t width = 0, height = 0;
  Bytes pixels;
  // Gives a pointer into `pixels` rather than a copy, so the picture must stay alive and unchanged
  // while it is encoded.
  static const uint8_t* row(void* context, uint16_t r) {
    const auto& p = *static_cast<const Picture*>(context);
    return p.pixels.data() + static_cast<std::size_t>(r) * p.width;
  }
};

// The image data as a file holds it: the minimum code size byte, the sub-blocks, the terminator and
// the trailer.
Bytes encode(const Picture& picture, uint16_t bits) {
  const uint16_t m = formats::gif_min_code_size(bits);
  // The code size byte goes in before the encoder runs, because append adds everything else behind
  // it.
  Bytes out = {static_cast<uint8_t>(m)};
  auto tables = std::make_unique<formats::LzwTables>();
  Bytes buffer(4096 + 300);
  formats::LzwEncoder e;
  e.tables = tables.get();
  e.buffer = buffer.data();
  e.buffer_size = 4096;
  e.output = append;
  e.output_context = &out;
  // The context pointer is not const, hence the cast; Picture::row turns it back to const and only
  // reads.
  const formats::GifRows rows{Picture::row, nullptr, const_cast<Picture*>(&picture)};
  EXPECT_EQ(formats::encode_gif_rows(e, picture.width, picture.height, m, false, rows), 0);
  return out;
}

// The file's bytes handed over `piece` at a time, as a read buffer is refilled.
struct Source {
  const Bytes* file = nullptr;
  // `given` counts the bytes handed over, not those decoded. `piece` must not be 0, or refill
  // would report success with no bytes and make no progress.
  std::size_t given = 0, piece = 0;
  bool fail_at_end = false;
  static bool refill(void* context, formats::LzwInput& input) {
    auto& s = *static_cast<Source*>(context);
    // Both ends return false; `failed` alone tells a read error from data that simply stop.
    if (s.given == s.file->size()) {
      input.failed = s.fail_at_end;
      return false;
    }
    // The last piece is cut to what remains: 10 bytes in pieces of 7 come as 7 and 3. The count
    // must fit the 16 bits of `left`.
    const std::size_t n = std::min(s.piece, s.file->size() - s.given);
    input.next = s.file->data() + s.given;
    input.left = static_cast<uint16_t>(n);
    s.given += n;
    return true;
  }
  // Bytes of the file the decoder has not taken.
  std::size_t unread(const formats::LzwInput& input) const { return file->size() - given + input.left; }
};

struct Lines {
  uint16_t width = 0;
  std::vector<Bytes> lines;
  // Copies the line out, since decode gives the decoder a single line buffer for the whole
  // picture. `width` has to be set beforehand, as the callback receives no length.
  static void put(void* context, const uint8_t* pixels) {
    auto& l = *static_cast<Lines*>(context);
    l.lines.emplace_back(pixels, pixels + l.width);
  }
};

struct Decoded {
  int result = 0;
  std::vector<Bytes> lines;
  std::size_t unread = 0;
};

// Runs one decode from start to finish with its own source, line buffer and tables, so calls share
// nothing and may be nested, as the interleaved test does. `pixel_map` is passed on as it is and
// must outlive the call.
Decoded decode(const Bytes& data, uint16_t width, const uint8_t* pixel_map, std::size_t piece,
               bool fail_at_end = false) {
  Source source{&data, 0, piece, fail_at_end};
  formats::LzwInput input;
  input.refill = Source::refill;
  input.context = &source;
  Lines lines{width, {}};
  formats::LineWriter writer;
  writer.put_line = Lines::put;
  writer.context = &lines;
  writer.visible_width = width;
  // At least one byte, so that a width of 0 still gives a real buffer address.
  Bytes line(std::max<uint16_t>(width, 1));
  formats::LzwImage image{width, pixel_map};
  // Skips the zeroing that make_unique would do, so the decoder cannot lean on tables cleared for
  // it here.
  const auto tables = std::make_unique_for_overwrite<formats::LzwDecodeTables>();
  const int result = formats::decode_image(input, image, line.data(), writer, *tables);
  return {result, lines.lines, source.unread(input)};
}

// With this map a decoded byte equals the encoded pixel, so lines can be compared with the picture
// directly.
Bytes identity_map() {
  Bytes map(256);
  for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
  return map;
}

TEST(LzwDecode, ReadsBackWhatTheEncoderWroteThroughAnyBuffer) {
  // The fixed seed gives the same pictures on every run, so a failure can be repeated.
  std::mt19937 random(11);
  const Bytes map = identity_map();
  const struct {
    uint16_t width, height, bits;
    int noise;  // one pixel in `noise` random, the rest in runs
  } pictures[] = {{1, 1, 1, 1},    {7, 3, 2, 2},     {64, 40, 4, 5},
                  {300, 50, 8, 1}, {1116, 4, 8, 20}, {2000, 3, 6, 3}};
  for (const auto& p : pictures) {
    Picture picture{p.width, p.height, {}};
    for (int i = 0; i < p.width * p.height; ++i) {
      const bool noisy = random() % p.noise == 0;
      // The quiet pixels change value every 37 pixels and wrap at the mask: with 2 bits, pixel 150
      // gives 150 / 37 = 4, and 4 & 3 = 0. The runs carry on across row ends because `i` counts
      // through the whole picture. A `noise` of 1 makes every pixel random.
      picture.pixels.push_back(static_cast<uint8_t>((noisy ? random() : i / 37) & ((1u << p.bits) - 1)));
    }
    const Bytes data = encode(picture, p.bits);
    // Pieces of 1 force a refill at every byte, so codes are split at each possible byte border;
    // data.size() hands over everything in one refill.
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{255}, std::size_t{509}, data.size()}) {
      const Decoded d = decode(data, p.width, map.data(), piece);
      // A complete decode returns the line width, not 0.
      EXPECT_EQ(d.result, p.width) << p.width << "x" << p.height << " in pieces of " << piece;
      // Must stop the test on a mismatch, since the loop below indexes `lines` by row.
      ASSERT_EQ(d.lines.size(), p.height);
      for (uint16_t y = 0; y < p.height; ++y) {
        EXPECT_TRUE(std::equal(d.lines[y].begin(), d.lines[y].end(), picture.pixels.begin() + y * p.width))
            << "row " << y << " of " << p.width << "x" << p.height << " in pieces of " << piece;
      }
      // The input stands after the byte that held the end code: the terminator and the trailer are
      // what is left.
      EXPECT_EQ(d.unread, 2u) << p.width << "x" << p.height << " in pieces of " << piece;
    }
  }
}

TEST(LzwDecode, RootsGoThroughThePixelMap) {
  Picture picture{4, 1, {0, 1, 2, 3}};
  Bytes map(256, 0);
  // The four values differ from their indices, so a decoder that skipped the map would give 0 1 2
  // 3 and fail.
  map[0] = 9, map[1] = 8, map[2] = 7, map[3] = 6;
  const Decoded d = decode(encode(picture, 2), 4, map.data(), 3);
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0], (Bytes{9, 8, 7, 6}));
}

TEST(LzwDecode, ErrorsOfTheData) {
  const Bytes map = identity_map();
  // Used below cut to 4 bytes: the code size, the length of the first sub-block and two bytes of
  // codes, so the input stops in the middle of that sub-block.
  const Bytes whole = encode(Picture{16, 16, Bytes(256, 1)}, 2);
  struct Case {
    const char* what;
    Bytes data;
    bool fail_at_end;
    int result;
  };
  // Every case is decoded at width 16, so a result of 16 means that running out of data counts as
  // a normal end, even with no data at all. The same cut data give kReadFailure once the source
  // sets `failed`. In the last case the unexpected code 5 comes back with the top bit set: 0x8005,
  // which is -32763 as a signed 16-bit number.
  const Case cases[] = {
      {"minimum code size 1", {1, 2, 0x44, 0x01, 0x00}, false, formats::kBadCodeSize},
      {"minimum code size 10", {10, 2, 0x44, 0x01, 0x00}, false, formats::kBadCodeSize},
      {"no data at all", {}, false, 16},
      {"a read failure before the code size", {}, true, formats::kReadFailure},
      {"a read failure inside the data", Bytes(whole.begin(), whole.begin() + 4), true,
       formats::kReadFailure},
      {"the data end inside the codes", Bytes(whole.begin(), whole.begin() + 4), false, 16},
      // Clear (4) then end (5) at 3 bits: 100 101 -> 0b101100.
      {"clear then end", {2, 1, 0x2C, 0x00}, false, static_cast<int16_t>(5 | 0x8000)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode(c.data, 16, map.data(), 5, c.fail_at_end).result, c.result) << c.what;
}

// About a third of the pixels are random and the rest lie in runs of 5, which mixes short and long
// strings in the codes. The same seed gives the same picture.
Picture noisy_picture(uint16_t width, uint16_t height, uint16_t bits, unsigned seed) {
  std::mt19937 random(seed);
  Picture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i)
    picture.pixels.push_back(
        static_cast<uint8_t>((random() % 3 == 0 ? random() : i / 5) & ((1u << bits) - 1)));
  return picture;
}

// Two pictures decoded interleaved: each time the first one's read buffer is refilled, in the middle
// of its codes, the second is decoded whole with tables of its own. Both come out as encoded.
TEST(LzwDecode, TwoPicturesDecodedInterleavedComeOutWhole) {
  const Bytes map = identity_map();
  const Picture outer = noisy_picture(200, 60, 8, 3);
  const Picture inner = noisy_picture(37, 23, 4, 4);
  const Bytes outer_data = encode(outer, 8);
  const Bytes inner_data = encode(inner, 4);
  struct Interleaved {
    Source source;
    const Bytes* inner_data;
    const uint8_t* map;
    std::vector<Decoded> inner_results;
    static bool refill(void* context, formats::LzwInput& input) {
      auto& i = *static_cast<Interleaved*>(context);
      // The inner picture is decoded completely before the outer one gets its next bytes, so any
      // state the two decodes shared would spoil the outer lines. The 37 repeats the width of
      // `inner` and has to change with it.
      i.inner_results.push_back(decode(*i.inner_data, 37, i.map, 11));
      return Source::refill(&i.source, input);
    }
  } interleaved{{&outer_data, 0, 97, false}, &inner_data, map.data()};
  formats::LzwInput input;
  input.refill = Interleaved::refill;
  input.context = &interleaved;
  Lines lines{outer.width, {}};
  formats::LineWriter writer;
  writer.put_line = Lines::put;
  writer.context = &lines;
  writer.visible_width = outer.width;
  Bytes line(outer.width);
  const auto tables = std::make_unique_for_overwrite<formats::LzwDecodeTables>();
  EXPECT_EQ(formats::decode_image(input, {outer.width, map.data()}, line.data(), writer, *tables),
            outer.width);
  ASSERT_EQ(lines.lines.size(), outer.height);
  for (uint16_t y = 0; y < outer.height; ++y)
    EXPECT_TRUE(
        std::equal(lines.lines[y].begin(), lines.lines[y].end(), outer.pixels.begin() + y * outer.width))
        << "row " << y << " of the outer picture";
  // Proves that the decodes really were interleaved: one result is stored per refill, so a larger
  // piece or a smaller outer picture could make this fail.
  ASSERT_GT(interleaved.inner_results.size(), 10u);
  // Every inner decode is checked, so damage done by the outer one at any refill shows up as well.
  for (const Decoded& d : interleaved.inner_results) {
    EXPECT_EQ(d.result, inner.width);
    ASSERT_EQ(d.lines.size(), inner.height);
    for (uint16_t y = 0; y < inner.height; ++y)
      EXPECT_TRUE(std::equal(d.lines[y].begin(), d.lines[y].end(), inner.pixels.begin() + y * inner.width))
          << "row " << y << " of the inner picture";
  }
}

}  // namespace

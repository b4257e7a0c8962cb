// SPDX-License-Identifier: MIT
// The GIF reader and LZW decoder on hand-made code streams, and against giflib as an independent
// encoder.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>

#include "programs/gifview/gif_reader.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/tests/gif_fixture.h"
#include "programs/gifview/tests/viewer_record.h"

namespace {

using namespace gifview_test;

// Writes codes at the widths the decoder reads them: the table grows by one entry for every code
// after the first since a clear, and the width follows it up to 12 bits.
void put_codes(CodeStream& s, const std::vector<int>& codes, int m) {
  const int clear = 1 << m;
  int width = m + 1, next = clear + 2;
  bool first = true;
  for (int c : codes) {
    s.put(c, width);
    if (c == clear) {
      width = m + 1;
      next = clear + 2;
      first = true;
      continue;
    }
    if (c == clear + 1) continue;
    if (!first && next < 4096) ++next;
    first = false;
    if (next == (1 << width) && width < 12) ++width;
  }
}

std::vector<int> roots(int n, int colours) {
  std::vector<int> codes;
  for (int i = 0; i < n; ++i) codes.push_back(i % colours);
  return codes;
}

// A 4x2 image of 4 colours (minimum code size 2: clear 4, end 5, codes 3 bits wide at first).
Bytes small_picture(const char* signature = "GIF87a") {
  Bytes f = header(4, 2, 4, signature);
  append(f, image(0, 0, 4, 2, 0, 2));
  CodeStream s;
  put_codes(s, {4, 0, 1, 2, 3, 3, 2, 1, 0, 5}, 2);  // 0 1 2 3 / 3 2 1 0, roots only
  append(f, s.blocks());
  f.push_back(0x3B);
  return f;
}

TEST(GifReader, SignatureDecidesWhatsAPicture) {
  EXPECT_EQ(decode_all(small_picture()).header_result, 0);
  EXPECT_EQ(decode_all(small_picture("GIF89a")).header_result, -2);
  EXPECT_EQ(decode_all(small_picture("gif87a")).header_result, -2);
  EXPECT_EQ(decode_all(Bytes{'G', 'I', 'F'}).header_result, -2);
}

TEST(GifReader, HeaderFieldsAndTables) {
  Decoded d = decode_all(small_picture());
  EXPECT_EQ(gifview_test::pic.screen_width, 4);
  EXPECT_EQ(gifview_test::pic.screen_height, 2);
  EXPECT_EQ(gifview_test::pic.bits_per_pixel, 2);
  EXPECT_EQ(gifview_test::pic.color_count, 4);
  EXPECT_EQ(gifview_test::pic.palette_source, 1);
  EXPECT_EQ(gifview_test::pic.palette[3][0], 255);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0], (Bytes{0, 1, 2, 3}));
  EXPECT_EQ(d.lines[1], (Bytes{3, 2, 1, 0}));
  EXPECT_EQ(d.results[0], 4);
}

TEST(GifReader, ExtensionsAndStrayBytesAreSkipped) {
  Bytes f = header(4, 2, 4);
  // A comment, an application block of another label, then stray bytes, before the image.
  append(f, {0x21, 0xFE, 3, 'a', 'b', 'c', 0, 0x21, 0x99, 2, 1, 2, 1, 9, 0, 0x00, 0x17, 0xFF});
  const Bytes pic = small_picture();
  f.insert(f.end(), pic.begin() + 13 + 12, pic.end());
  Decoded d = decode_all(f);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[1], (Bytes{3, 2, 1, 0}));
}

TEST(GifReader, NoImageBeforeTheTrailer) {
  Bytes f = header(8, 8, 2);
  append(f, {0x21, 0xFE, 1, 'x', 0, 0x3B});
  Decoded d = decode_all(f);
  EXPECT_EQ(d.header_result, 0);
  EXPECT_TRUE(d.results.empty());
  Bytes truncated = header(8, 8, 2);  // ends right after the table
  EXPECT_TRUE(decode_all(truncated).results.empty());
}

TEST(LzwDecoder, MinimumCodeSizes) {
  for (int m : {0, 1, 10, 12}) {
    Bytes f = header(2, 1, 2);
    append(f, image(0, 0, 2, 1, 0, m));
    append(f, {1, 0, 0, 0x3B});
    Decoded d = decode_all(f);
    ASSERT_EQ(d.results.size(), 1u) << m;
    EXPECT_LT(d.results[0], -5) << m;
  }
  // 9: clear 512, end 513, codes 10 bits wide; pixel values are the roots' low bytes.
  Bytes f = header(4, 1, 256);
  append(f, image(0, 0, 4, 1, 0, 9));
  CodeStream s;
  put_codes(s, {512, 7, 200, 514, 513}, 9);  // code 514 is the string 7 200
  append(f, s.blocks());
  f.push_back(0x3B);
  Decoded d = decode_all(f);
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0], (Bytes{7, 200, 7, 200}));
  EXPECT_EQ(d.results[0], 4);
}

TEST(LzwDecoder, ClearThenEndIsAnError) {
  Bytes f = header(4, 1, 4);
  append(f, image(0, 0, 4, 1, 0, 2));
  CodeStream s;
  put_codes(s, {4, 4, 5}, 2);
  append(f, s.blocks());
  Decoded d = decode_all(f);
  ASSERT_EQ(d.results.size(), 1u);
  EXPECT_EQ(d.results[0], static_cast<int16_t>(5 | 0x8000));
}

TEST(LzwDecoder, CodeBeyondTheTableIsAnError) {
  Bytes f = header(4, 1, 4);
  append(f, image(0, 0, 4, 1, 0, 2));
  CodeStream s;
  put_codes(s, {4, 1, 7}, 2);  // next_free is 6
  append(f, s.blocks());
  EXPECT_EQ(decode_all(f).results[0], static_cast<int16_t>(7 | 0x8000));
}

TEST(LzwDecoder, ZeroLengthSubBlockEndsTheImageWithoutThePartialLine) {
  Bytes f = header(4, 2, 4);
  append(f, image(0, 0, 4, 2, 0, 2));
  CodeStream s;
  put_codes(s, {4, 0, 1, 2, 3, 1, 1}, 2);
  append(f, s.blocks());  // a terminator where codes were still expected
  append(f, image(0, 0, 4, 1, 0, 2));
  CodeStream t;
  put_codes(t, {4, 3, 3, 3, 3, 5}, 2);
  append(f, t.blocks());
  f.push_back(0x3B);
  Decoded d = decode_all(f);
  ASSERT_EQ(d.results.size(), 2u);
  EXPECT_EQ(d.results[0], 4);
  EXPECT_EQ(d.lines_per_image[0], 1);
  EXPECT_EQ(d.lines_per_image[1], 1);  // the next image is still read
}

TEST(LzwDecoder, EndCodeWritesThePartialLineOverThePreviousOne) {
  Bytes f = header(4, 3, 4);
  append(f, image(0, 0, 4, 3, 0, 2));
  CodeStream s;
  put_codes(s, {4, 1, 1, 1, 1, 2, 5}, 2);
  append(f, s.blocks());
  f.push_back(0x3B);
  Decoded d = decode_all(f);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[1], (Bytes{2, 1, 1, 1}));
}

TEST(LzwDecoder, BytesAfterTheEndCodeAreScannedAsBlocks) {
  // The sub-block goes on after the end code: its next byte is a trailer, so the image after it
  // is never reached, however far ahead the decoder reads its codes.
  Bytes f = header(4, 2, 4);
  append(f, image(0, 0, 4, 2, 0, 2));
  CodeStream s;
  put_codes(s, {4, 0, 1, 2, 3, 3, 2, 1, 0, 5}, 2);
  s.put(0, (8 - s.pending) % 8);                                // to the byte's end
  const std::size_t trailer_at = f.size() + 1 + s.data.size();  // after the count and the codes
  s.data.push_back(0x3B);
  s.data.insert(s.data.end(), 20, 0x00);
  append(f, s.blocks());
  append(f, image(0, 0, 4, 1, 0, 2));
  CodeStream t;
  put_codes(t, {4, 3, 3, 3, 3, 5}, 2);
  append(f, t.blocks());
  f.push_back(0x3B);
  for (uint16_t buffer : {uint16_t{7}, uint16_t{4096}}) {
    Decoded d = decode_all(f, buffer);
    ASSERT_EQ(d.results.size(), 1u) << buffer;
    EXPECT_EQ(d.lines.size(), 2u);
  }
  // Without the trailer byte the filler is skipped and the second image follows.
  ASSERT_EQ(f[trailer_at], 0x3B);
  f[trailer_at] = 0x00;
  EXPECT_EQ(decode_all(f).results.size(), 2u);
}

TEST(LzwDecoder, DataEndingWhileBitsAreWantedTakesItsLastByte) {
  // Nine-bit codes that fill nine bytes exactly, then a byte that is half a code when the file
  // ends: that byte belongs to the image, so the image introducer value it holds starts nothing.
  Bytes f = header(7, 1, 256);
  append(f, image(0, 0, 7, 1, 0, 8));
  CodeStream s;
  put_codes(s, {256, 1, 2, 3, 4, 5, 6, 7}, 8);
  ASSERT_EQ(s.pending, 0);
  s.data.push_back(0x2C);
  append(f, s.blocks(255, false));
  for (uint16_t buffer : {uint16_t{7}, uint16_t{4096}}) {
    Decoded d = decode_all(f, buffer);
    ASSERT_EQ(d.results.size(), 1u) << buffer;
    EXPECT_EQ(d.results[0], 7);
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0], (Bytes{1, 2, 3, 4, 5, 6, 7}));
  }
}

TEST(LzwDecoder, FileEndingInsideTheDataKeepsWhatWasDecoded) {
  Bytes f = small_picture();
  f.resize(f.size() - 4);  // cut inside the codes: no end code, no terminator
  Decoded d = decode_all(f);
  ASSERT_EQ(d.results.size(), 1u);
  EXPECT_EQ(d.results[0], 4);
  EXPECT_EQ(d.lines.size(), 1u);
}

TEST(LzwDecoder, TwelveBitTableStopsGrowingUntilClear) {
  // Every code a root: the table fills to 4096 entries and the width stays at 12 bits; a clear
  // code then starts again at 3 bits.
  const int n = 5000;
  Bytes f = header(n + 3, 1, 4);
  append(f, image(0, 0, n + 3, 1, 0, 2));
  std::vector<int> codes = {4};
  for (int c : roots(n, 4)) codes.push_back(c);
  // After the clear: a root, then the code being defined (the string 2 2).
  for (int c : {4, 2, 6, 5}) codes.push_back(c);
  CodeStream s;
  put_codes(s, codes, 2);
  append(f, s.blocks());
  f.push_back(0x3B);
  Decoded d = decode_all(f);
  ASSERT_EQ(d.lines.size(), 1u);
  ASSERT_EQ(d.results[0], n + 3);
  for (int i = 0; i < n; ++i) ASSERT_EQ(d.lines[0][i], i % 4) << i;
  EXPECT_EQ(d.lines[0][n], 2);
  EXPECT_EQ(d.lines[0][n + 1], 2);
  EXPECT_EQ(d.lines[0][n + 2], 2);
}

TEST(LzwDecoder, WideImagesAndSeveralImages) {
  // Two images; the second is wider than the 1,116-pixel line buffer and has a local table.
  Bytes f = header(2000, 4, 2);
  append(f, image(0, 0, 2, 1, 0, 2));
  CodeStream a;
  put_codes(a, {4, 1, 0, 5}, 2);
  append(f, a.blocks());
  append(f, image(10, 2, 1500, 1, 0x81, 2));
  std::vector<int> codes = {4};
  for (int c : roots(1500, 3)) codes.push_back(c);
  codes.push_back(5);
  CodeStream b;
  put_codes(b, codes, 2);
  append(f, b.blocks());
  f.push_back(0x3B);
  Decoded d = decode_all(f);
  ASSERT_EQ(d.results.size(), 2u);
  EXPECT_EQ(d.results[1], 1500);
  EXPECT_EQ(gifview_test::pic.image_left, 10);
  EXPECT_EQ(gifview_test::pic.image_top, 2);
  EXPECT_EQ(gifview_test::pic.bits_per_pixel, 2);
  ASSERT_EQ(d.lines.size(), 2u);
  ASSERT_EQ(d.lines[1].size(), 1500u);
  EXPECT_EQ(d.lines[1][1499], 1499 % 3);
}

// giflib as an independent encoder: random pictures of several depths and sizes.
Bytes giflib_encode(int width, int height, int colours, const Bytes& pixels) {
  struct Sink {
    static int write(GifFileType* gif, const GifByteType* bytes, int n) {
      auto* out = static_cast<Bytes*>(gif->UserData);
      out->insert(out->end(), bytes, bytes + n);
      return n;
    }
  };
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Sink::write, &error);
  EGifSetGifVersion(gif, false);
  std::vector<GifColorType> colors(colours);
  for (int i = 0; i < colours; ++i) colors[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i * 7)};
  ColorMapObject* map = GifMakeMapObject(colours, colors.data());
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  for (int y = 0; y < height; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(&pixels[y * width]), width);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

TEST(LzwDecoder, DecodesWhatGiflibEncodes) {
  std::mt19937 random(5);
  for (auto [w, h, colours, runs] : {std::tuple{1, 1, 2, 1},
                                     {17, 9, 2, 1},
                                     {320, 200, 256, 1},
                                     {640, 48, 16, 9},
                                     {333, 77, 256, 40},
                                     {1200, 30, 4, 3}}) {
    Bytes pixels(w * h);
    for (std::size_t i = 0; i < pixels.size();) {
      const uint8_t v = static_cast<uint8_t>(random() % colours);
      for (int r = static_cast<int>(random() % runs) + 1; r > 0 && i < pixels.size(); --r) pixels[i++] = v;
    }
    const Bytes file = giflib_encode(w, h, colours, pixels);
    ASSERT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    for (uint16_t buffer : {uint16_t{7}, uint16_t{4096}}) {
      Decoded d = decode_all(file, buffer);
      ASSERT_EQ(d.results.size(), 1u);
      EXPECT_EQ(d.results[0], w);
      ASSERT_EQ(d.lines.size(), static_cast<std::size_t>(h)) << w << "x" << h;
      for (int y = 0; y < h; ++y) {
        ASSERT_EQ(d.lines[y], Bytes(pixels.begin() + y * w, pixels.begin() + (y + 1) * w))
            << w << "x" << h << " row " << y;
      }
    }
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// Colours for today's pictures: few kept exactly, many chosen close to the picture, transparency
// over black, the GIF87a laid out, and the EXIF orientation found and applied.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "formats/exif_orientation.h"
#include "formats/picture_gif.h"
#include "formats/quantise.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pixels go in row by row, three bytes each with red first, so `colour` must give 0xRRGGBB:
// 0x123456 becomes 0x12, 0x34, 0x56. It is a plain function pointer, so the lambdas passed here
// cannot capture anything.
formats::RgbPicture picture_of(uint32_t w, uint32_t h, uint32_t (*colour)(uint32_t x, uint32_t y)) {
  formats::RgbPicture p;
  p.width = w;
  p.height = h;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      p.rgb.push_back(static_cast<uint8_t>(c >> 16));
      p.rgb.push_back(static_cast<uint8_t>(c >> 8));
      p.rgb.push_back(static_cast<uint8_t>(c));
    }
  }
  return p;
}

// Packs each pixel back into one 24-bit number, so that the set drops repeats; the size of `rgb`
// must be a multiple of three.
std::size_t distinct(const formats::RgbPicture& p) {
  std::set<uint32_t> seen;
  for (std::size_t i = 0; i < p.rgb.size(); i += 3)
    seen.insert(uint32_t{p.rgb[i]} << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
  return seen.size();
}

TEST(Quantise, AtMost256ColoursAreKeptExactly) {
  // One colour, 255, 256 (every grey), and 256 that differ only in their low bits.
  const std::vector<formats::RgbPicture> pictures = {
      picture_of(7, 5, [](uint32_t, uint32_t) { return 0x123456u; }),
      picture_of(255, 3, [](uint32_t x, uint32_t y) { return x * 0x010101u + y * 0; }),
      picture_of(16, 16, [](uint32_t x, uint32_t y) { return (y * 16 + x) * 0x010101u; }),
      picture_of(16, 16, [](uint32_t x, uint32_t y) { return 0x808080u ^ (y << 8 | x << 16 | (x ^ y)); }),
  };
  // In the last picture red is 0x80 ^ x, green 0x80 ^ y and blue 0x80 ^ x ^ y, so x = 3, y = 5
  // gives 0x838586. A chooser that dropped the low four bits would merge all 256 colours into one.
  for (const auto& p : pictures) {
    const formats::IndexedPicture indexed = formats::choose_colours(p, formats::Diffusion::none);
    // Equality rules out padding and duplicate entries in the colour table as well as lost
    // colours.
    EXPECT_EQ(indexed.colour_count(), distinct(p));
    EXPECT_EQ(formats::shown_colours(indexed).rgb, p.rgb);
    const formats::IndexedPicture dithered = formats::choose_colours(p, formats::Diffusion::floyd_steinberg);
    EXPECT_EQ(formats::shown_colours(dithered).rgb, p.rgb);  // nothing to spread
  }
}

TEST(Quantise, ManyColoursAreChosenCloseToThePicture) {
  // 257 colours, a smooth gradient, and noise: at most 256 colours, each pixel near its own.
  struct Case {
    formats::RgbPicture picture;
    // An exclusive upper bound on the mean squared error.
    double most_error;
  };
  // The fixed seed gives the same noise on every run, so the bound on its error can be a constant.
  std::mt19937 random(7);
  formats::RgbPicture noise;
  noise.width = noise.height = 64;
  for (int i = 0; i < 64 * 64 * 3; ++i) noise.rgb.push_back(static_cast<uint8_t>(random()));
  const std::vector<Case> cases = {
      {picture_of(257, 1, [](uint32_t x, uint32_t) { return x == 256 ? 0xFF0000u : x * 0x010101u; }), 0.01},
      // 30 000 colours: 13.3 (ImageMagick's -colors 256: 16.2).
      {picture_of(200, 150,
                  [](uint32_t x, uint32_t y) { return x << 16 | (y * 255 / 150) << 8 | ((x + y) / 2); }),
       14.0},
      {noise, 600.0},
  };
  for (const Case& c : cases) {
    const formats::IndexedPicture indexed = formats::choose_colours(c.picture, formats::Diffusion::none);
    // With more colours than entries the whole table must be used; fewer than 256 would also fail.
    EXPECT_EQ(indexed.colour_count(), 256u);
    EXPECT_EQ(indexed.index.size(), std::size_t{c.picture.width} * c.picture.height);
    EXPECT_LT(formats::mean_squared_error(formats::shown_colours(indexed), c.picture), c.most_error);
  }
}

TEST(Quantise, DiffusionKeepsTheMeanOfAnArea) {
  // A gradient finer than 256 levels: diffused, a block's mean colour is the picture's.
  const formats::RgbPicture p = picture_of(
      512, 64, [](uint32_t x, uint32_t y) { return (x / 2) << 16 | (y * 4) << 8 | (x * y) % 251; });
  const formats::RgbPicture shown =
      formats::shown_colours(formats::choose_colours(p, formats::Diffusion::floyd_steinberg));
  // The blocks keep 64 columns and 16 rows away from the edges, where diffused error has no
  // further neighbour to go to.
  for (uint32_t bx = 64; bx < 448; bx += 64) {
    double want = 0, got = 0;
    for (uint32_t y = 16; y < 48; ++y) {
      for (uint32_t x = bx; x < bx + 64; ++x) {
        // Only red is summed. In the block at 64 it runs from 32 to 63, two columns each, so the
        // wanted mean is 47.5.
        want += p.rgb[3 * (y * 512 + x)];
        got += shown.rgb[3 * (y * 512 + x)];
      }
    }
    EXPECT_NEAR(got / (32 * 64), want / (32 * 64), 1.0) << bx;
  }
}

TEST(Quantise, TransparencyIsOverBlack) {
  // Four pixels, alpha last. The third is scaled by 128/255: 200, 100, 50 become 100, 50, 25. With
  // alpha 1 even 30 falls to 0, and with alpha 0 white turns black.
  const Bytes rgba = {255, 255, 255, 0, 255, 255, 255, 255, 200, 100, 50, 128, 10, 20, 30, 1};
  Bytes rgb(12);
  formats::compose_over_black(rgba.data(), 4, rgb.data());
  EXPECT_EQ(rgb, (Bytes{0, 0, 0, 255, 255, 255, 100, 50, 25, 0, 0, 0}));
}

TEST(PictureGif, AGif87aOfTheColoursPaddedToAPowerOfTwo) {
  formats::IndexedPicture p;
  p.width = 3;
  p.height = 2;
  p.index = {0, 1, 2, 2, 1, 0};
  p.colours = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  const Bytes gif = formats::gif87a_of(p);
  // 13 bytes of signature and screen descriptor, 12 of colour table (three colours padded to four
  // entries) and 10 of image descriptor; the image data come on top.
  ASSERT_GT(gif.size(), 13u + 12u + 10u);
  EXPECT_EQ(Bytes(gif.begin(), gif.begin() + 6), (Bytes{'G', 'I', 'F', '8', '7', 'a'}));
  // Sides are 16 bits, low byte first, so bytes 6 and 8 are the low halves of width and height.
  EXPECT_EQ(gif[6], 3);
  EXPECT_EQ(gif[8], 2);
  // Bit 7 announces the global table, and the low three bits hold 1, which means 2^(1+1) = 4
  // entries.
  EXPECT_EQ(gif[10], 0x91);  // a global table of 4 entries
  EXPECT_EQ(Bytes(gif.begin() + 13, gif.begin() + 25), (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
  EXPECT_EQ(gif.back(), 0x3B);
  // No GIF holds a side above 65535 or more than 256 colours.
  p.width = 70000;
  // The index grows with the width, so that the side alone is the reason for refusal.
  p.index.assign(70000 * 2, 0);
  EXPECT_TRUE(formats::gif87a_of(p).empty());
  p.width = 3;
  p.index.assign(6, 0);
  // Every index is still 0: the table's size counts, not how many of its colours are used.
  p.colours.assign(3 * 257, 0);
  EXPECT_TRUE(formats::gif87a_of(p).empty());
}

// A JPEG's first bytes with an APP1 block holding `tiff` after "Exif\0\0".
Bytes jpeg_with_exif(const Bytes& tiff) {
  Bytes out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00};  // a short APP0 first
  // A block's length counts its own two bytes and the six of the Exif mark, but not the FF E1
  // before it: 38 bytes of TIFF give 46.
  const std::size_t length = 2 + 6 + tiff.size();
  out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
  out.insert(out.end(), tiff.begin(), tiff.end());
  out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x02});
  return out;
}

// A little-endian TIFF of 38 bytes: an 8-byte header pointing to offset 8, a count of two entries,
// two entries of 12 bytes, and a zero for no further directory. The entry under test comes second,
// so a reader must step over the first. Only the low byte of `type` is written.
Bytes tiff_little(uint16_t tag, uint16_t type, uint16_t value) {
  return {'I',
          'I',
          42,
          0,
          8,
          0,
          0,
          0,
          2,
          0,
          0x0F,
          0x01,
          2,
          0,
          4,
          0,
          0,
          0,
          'a',
          'b',
          'c',
          0,  // the maker first
          static_cast<uint8_t>(tag),
          static_cast<uint8_t>(tag >> 8),
          static_cast<uint8_t>(type),
          0,
          1,
          0,
          0,
          0,
          static_cast<uint8_t>(value),
          static_cast<uint8_t>(value >> 8),
          0,
          0,
          0,
          0,
          0,
          0};
}

TEST(ExifOrientation, FoundInEitherByteOrderAndOnlyThere) {
  struct Case {
    Bytes jpeg;
    uint16_t want;
  };
  // The same structure high byte first, with one entry; the SHORT 8 fills the first two bytes of
  // the four-byte value field.
  const Bytes big = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0};
  Bytes truncated = jpeg_with_exif(tiff_little(0x0112, 3, 6));
  // Takes off the 4 closing bytes and the last 12 of the TIFF. The entry's tag and type remain,
  // its count and value are gone, and the block's length still promises them.
  truncated.resize(truncated.size() - 16);
  Bytes far_ifd = tiff_little(0x0112, 3, 6);
  far_ifd[4] = 0xF0;  // the directory past the block's end
  const std::vector<Case> cases = {
      {jpeg_with_exif(tiff_little(0x0112, 3, 6)), 6},
      {jpeg_with_exif(big), 8},
      {jpeg_with_exif(tiff_little(0x0112, 3, 9)), 1},  // no such orientation
      {jpeg_with_exif(tiff_little(0x0112, 4, 6)), 1},  // not a SHORT
      {jpeg_with_exif(tiff_little(0x0110, 3, 6)), 1},  // another tag
      {jpeg_with_exif(far_ifd), 1},
      {truncated, 1},
      {Bytes{0xFF, 0xD8}, 1},
      {Bytes{'G', 'I', 'F'}, 1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(formats::jpeg_exif_orientation(cases[i].jpeg.data(), cases[i].jpeg.size()), cases[i].want) << i;
  }
}

TEST(ExifOrientation, EachOfTheEightTurnsThePictureAsSeen) {
  // A picture of 3 x 2 whose pixels are their numbers: a b c / d e f.
  formats::RgbPicture p;
  p.width = 3;
  p.height = 2;
  for (uint8_t v = 1; v <= 6; ++v) p.rgb.insert(p.rgb.end(), {v, v, v});
  struct Case {
    uint16_t orientation;
    uint32_t width;
    Bytes pixels;  // the first channel of each pixel
  };
  // Orientation 6 is a quarter turn clockwise: the left column read upwards, 4 1, becomes the
  // first row. Orientation 8 turns the other way and starts with the right column, 3 6.
  const std::vector<Case> cases = {
      {1, 3, {1, 2, 3, 4, 5, 6}}, {2, 3, {3, 2, 1, 6, 5, 4}}, {3, 3, {6, 5, 4, 3, 2, 1}},
      {4, 3, {4, 5, 6, 1, 2, 3}}, {5, 2, {1, 4, 2, 5, 3, 6}}, {6, 2, {4, 1, 5, 2, 6, 3}},
      {7, 2, {6, 3, 5, 2, 4, 1}}, {8, 2, {3, 6, 2, 5, 1, 4}},
  };
  for (const Case& c : cases) {
    const formats::RgbPicture turned = formats::oriented(p, c.orientation);
    EXPECT_EQ(turned.width, c.width) << c.orientation;
    // Six pixels stay six, so 5 to 8, which swap the sides, give a height of 3.
    EXPECT_EQ(turned.height, 6 / c.width) << c.orientation;
    Bytes firsts;
    for (std::size_t i = 0; i < turned.rgb.size(); i += 3) firsts.push_back(turned.rgb[i]);
    EXPECT_EQ(firsts, c.pixels) << c.orientation;
  }
}

}  // namespace

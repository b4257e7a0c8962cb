// SPDX-License-Identifier: MIT
// ILBM and PBM pictures: from netpbm's ppmtoilbm as an independent encoder, and crafted files for
// the bitmap header's limits, the colour map, the cycling ranges and the byte runs.
#include <cstring>

#include "programs/animplay/stills/ilbm.h"
#include "programs/animplay/stills/tests/stills_fixture.h"
#include "programs/animplay/tests/player_record.h"

namespace {

using namespace stills_test;
using namespace animplay;
using namespace animplay_test;

class Ilbm : public StillsMachine {};

// The still item's hook: a picture smaller than the screen lies on its fill colour.
int fill_when_small(PictureInfo& info, uint16_t width, uint16_t height) {
  if (width < 320 || height < 200) {
    for (int r = 0; r < 200; ++r) {
      const Bytes row(320, info.fill_colour);
      pc::copy_to_far(info.destination->row(r), row.data(), row.size());
    }
  }
  return 0;
}

TEST_F(Ilbm, NetpbmPicturesShowWithTheirColours) {
  const struct {
    const char* what;
    int width, height, colours;
    const char* options;
    bool mask;
    int planes;
  } cases[] = {
      {"256 colours, byte runs", 320, 200, 256, "-maxplanes 8 -compress", false, 8},
      {"256 colours, no compression", 320, 200, 256, "-maxplanes 8 -cmethod none", false, 8},
      {"256 colours and a mask plane", 320, 200, 256,
       "-maxplanes 8 -compress -mmethod maskplane -maskfile mask.pbm", true, 8},
      {"16 colours, 640x400, only its top left shows", 640, 400, 16, "-compress", false, 4},
      {"16 colours, 640x400, no compression, a mask", 640, 400, 16,
       "-cmethod none -mmethod maskplane -maskfile mask.pbm", true, 4},
      {"5 colours, 3 planes, 100 wide", 100, 60, 5, "-compress", false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Indexed p = pattern_picture(c.width, c.height, c.colours);
    write_ppm(dir, "in.ppm", p);
    write_pbm_mask(dir, "mask.pbm", c.width, c.height);
    ASSERT_EQ(run_tool(dir, std::string("ppmtoilbm ") + c.options + " in.ppm > pic.lbm 2>/dev/null"), 0);
    info = PictureInfo{};
    EXPECT_EQ(read_iff("pic.lbm"), iff_done);
    EXPECT_EQ(info.planes, c.planes);
    EXPECT_EQ(info.masking, c.mask ? 1 : 0);
    EXPECT_TRUE(info.flags & kPictureColoursRead);
    const int w = std::min(c.width, 320), h = std::min(c.height, 200);
    EXPECT_EQ(colour_differences(p, w, h), 0);
    // Beyond the picture the bitmap is as it was.
    if (c.width < 320) {
      EXPECT_EQ(pixel(c.width, 0), 0xEE);
    }
    if (c.height < 200) {
      EXPECT_EQ(pixel(0, c.height), 0xEE);
    }
  }
  // netpbm's 24-bit ILBM has more planes than a palette of 256 colours can show.
  write_ppm(dir, "in.ppm", pattern_picture(32, 8, 40));
  ASSERT_EQ(run_tool(dir, "ppmtoilbm -24force in.ppm > deep.lbm 2>/dev/null"), 0);
  EXPECT_EQ(read_iff("deep.lbm"), iff_internal);
  EXPECT_EQ(info.planes, 24);
}

TEST_F(Ilbm, EightPlanesWithAMaskDrawAll256Colours) {
  Indexed p = pattern_picture(320, 200, 256);
  for (int i = 0; i < 256; ++i) p.pixels[i] = static_cast<uint8_t>(i);
  put("all.lbm", form("ILBM", {bmhd(320, 200, 8, 1, 1), cmap(p.colours), planar_body(p, 8, true, true)}));
  EXPECT_EQ(read_iff("all.lbm"), iff_done);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(pixel(i, 0), i);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, y), p.at(x, y)) << x << "," << y;
  }
  // The colour map's components keep their top bits, their two low ones set, or become 0 below 4.
  EXPECT_EQ(colour(0), (Rgb{5 | 3, 255, 128 | 3}));
  EXPECT_EQ(convert_map_colour(3, 4, 0xFC, 0), 0x0007FFu);
}

TEST_F(Ilbm, PbmPicturesAByteAPixel) {
  for (const bool compress : {false, true}) {
    const Indexed p = pattern_picture(61, 37, 200);
    put("pic.lbm",
        form("PBM ", {bmhd(61, 37, 8, 0, compress ? 1 : 0), cmap(p.colours), chunky_body(p, compress)}));
    EXPECT_EQ(read_iff("pic.lbm"), iff_done);
    EXPECT_EQ(colour_differences(p, 61, 37), 0);
    EXPECT_EQ(pixel(61, 0), 0xEE) << "the row's pad byte is not drawn";
  }
}

TEST_F(Ilbm, ASmallPictureLiesOnItsTransparentColour) {
  const Indexed p = pattern_picture(320, 150, 16);
  put("wide.lbm",
      form("ILBM", {bmhd(320, 150, 4, 2, 1, 9), cmap(p.colours), planar_body(p, 4, true, false)}));
  hook = fill_when_small;
  EXPECT_EQ(read_iff("wide.lbm"), iff_done);
  EXPECT_EQ(info.fill_colour, 9);
  EXPECT_EQ(colour_differences(p, 320, 150), 0);
  for (int y = 150; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, y), 9) << x << "," << y;
  }
}

TEST_F(Ilbm, ColourCyclingRanges) {
  const Indexed p = pattern_picture(16, 2, 4);
  put("cycle.lbm",
      form("ILBM", {bmhd(16, 2, 2, 0, 0), crng(2730, 1, 16, 31), crng(5000, 3, 40, 32), crng(16384, 0, 1, 1),
                    crng(4914, 0, 0, 255), chunk("GRAB", cat({be16(7), be16(3)})), cmap(p.colours),
                    planar_body(p, 2, false, false)}));
  EXPECT_EQ(read_iff("cycle.lbm"), iff_done);
  const struct {
    uint16_t rate, flags;
    uint8_t low, high;
  } expected[] = {{9100, 1, 16, 31}, {16384, 3, 32, 40}, {16384, 0, 1, 1}, {16380, 0, 0, 255}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ranges[i].rate, expected[i].rate) << i;
    EXPECT_EQ(ranges[i].flags, expected[i].flags) << i;
    EXPECT_EQ(ranges[i].low, expected[i].low) << i;
    EXPECT_EQ(ranges[i].high, expected[i].high) << i;
  }
  EXPECT_EQ(ranges[4].rate, 0);
  EXPECT_TRUE(info.flags & kPictureGrabRead);
  EXPECT_EQ(info.hot_spot_x, 7);
  EXPECT_EQ(info.hot_spot_y, 3);

  // Only as many ranges as there is room for.
  ranges = {};
  range_room = 1;
  put("many.lbm", form("ILBM", {bmhd(16, 2, 2, 0, 0), crng(100, 0, 1, 2), crng(200, 0, 3, 4),
                                planar_body(p, 2, false, false)}));
  EXPECT_EQ(read_iff("many.lbm"), iff_done);
  EXPECT_EQ(ranges[0].low, 1);
  EXPECT_EQ(ranges[1].low, 0);
}

TEST_F(Ilbm, WithoutAColourMapThePaletteStays) {
  const Indexed p = pattern_picture(8, 2, 2);
  put("nomap.lbm", form("ILBM", {bmhd(8, 2, 1, 0, 0), planar_body(p, 1, false, false)}));
  EXPECT_EQ(read_iff("nomap.lbm"), iff_done);
  EXPECT_FALSE(info.flags & kPictureColoursRead);
  for (uint8_t b : palette) ASSERT_EQ(b, 0x77);
  // A short colour map sets only its own entries.
  put("map2.lbm",
      form("ILBM", {bmhd(8, 2, 1, 0, 0), cmap({{255, 0, 0}, {0, 0, 255}}), planar_body(p, 1, false, false)}));
  EXPECT_EQ(read_iff("map2.lbm"), iff_done);
  EXPECT_EQ(colour(1), (Rgb{0, 0, 255}));
  EXPECT_EQ(colour(2), (Rgb{0x77, 0x77, 0x77}));
}

TEST_F(Ilbm, BodiesThatCannotBeRead) {
  const Indexed p = pattern_picture(16, 4, 4);
  Bytes short_body = planar_body(p, 2, false, false);
  short_body.resize(short_body.size() - 2);
  short_body[7] = static_cast<uint8_t>(short_body.size() - 8);
  Bytes runs = planar_body(p, 2, true, false);
  // A run that writes past the row.
  Bytes overrun = chunk("BODY", Bytes{0xF0, 1});
  const struct {
    const char* what;
    Bytes file;
    int32_t status;
  } cases[] = {
      {"24 planes", form("ILBM", {bmhd(16, 4, 24, 0, 1), runs}), iff_internal},
      {"9 planes and a mask", form("ILBM", {bmhd(16, 4, 9, 1, 1), runs}), iff_internal},
      {"compression 2", form("ILBM", {bmhd(16, 4, 2, 0, 2), runs}), iff_internal},
      {"rows too wide for the work buffer", form("ILBM", {bmhd(7000, 4, 2, 0, 1), runs}), iff_internal},
      {"PBM rows too wide", form("PBM ", {bmhd(1600, 4, 8, 0, 1), runs}), iff_internal},
      {"a body shorter than its rows", form("ILBM", {bmhd(16, 4, 2, 0, 0), short_body}), iff_bad_form},
      {"byte runs short of their rows", form("ILBM", {bmhd(16, 40, 2, 0, 1), runs}), iff_bad_form},
      {"a run past the end of the row", form("ILBM", {bmhd(16, 1, 1, 0, 1), overrun}), iff_bad_form},
      {"a body before the header", form("ILBM", {runs, bmhd(16, 4, 2, 0, 1)}), iff_bad_form},
      {"a thumbnail before the header", form("ILBM", {chunk("TINY", Bytes(4)), bmhd(16, 4, 2, 0, 1), runs}),
       iff_bad_form},
      {"no body", form("ILBM", {bmhd(16, 4, 2, 0, 1), cmap(p.colours)}), iff_bad_form},
      {"a short header", form("ILBM", {chunk("BMHD", Bytes(8)), runs}), iff_short_chunk},
      {"an animation", form("ILBM", {bmhd(16, 4, 2, 0, 1), chunk("DPAN", Bytes(8)), runs}), iff_animation},
      {"a thumbnail and page settings are skipped",
       form("ILBM", {bmhd(16, 4, 2, 0, 1), chunk("TINY", Bytes(9)), chunk("DPPS", Bytes(110)), runs}),
       iff_done},
  };
  for (const auto& c : cases) {
    put("bad.lbm", c.file);
    EXPECT_EQ(read_iff("bad.lbm"), c.status) << c.what;
  }
}

TEST_F(Ilbm, ASizeHookCanRefuseThePicture) {
  const Indexed p = pattern_picture(16, 4, 4);
  put("pic.lbm", form("ILBM", {bmhd(16, 4, 2, 0, 1), planar_body(p, 2, true, false)}));
  hook = [](PictureInfo&, uint16_t w, uint16_t h) { return w == 16 && h == 4 ? 1 : 0; };
  EXPECT_EQ(read_iff("pic.lbm"), iff_mangled);
  EXPECT_EQ(last_picture_status, iff_mangled);
  hook = nullptr;
  info.flags = kPictureHeaderOnly;
  EXPECT_EQ(read_iff("pic.lbm"), iff_done);
  EXPECT_EQ(info.width, 16);
  EXPECT_EQ(pixel(0, 0), 0xEE) << "only the header was read";
}

TEST(CycleRates, StoredRatesBecomeStepsPerTick) {
  const struct {
    uint16_t stored, rate;
  } cases[] = {{0, 0}, {1, 3}, {2730, 9100}, {4914, 16380}, {4915, 16384}, {5000, 16384}, {65535, 16384}};
  for (const auto& c : cases) EXPECT_EQ(convert_crng_rate(c.stored), c.rate) << c.stored;
}

}  // namespace

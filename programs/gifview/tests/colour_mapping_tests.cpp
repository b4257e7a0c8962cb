// SPDX-License-Identifier: MIT
// The colour mapping: 256-colour palettes and the cube, the reduction to 16 EGA registers.
#include <gtest/gtest.h>

#include <cstring>

#include "programs/gifview/colour_mapping.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/tests/viewer_record.h"

namespace {

using gifview_test::pic;

void set_colour(gifview::Rgb* table, int i, int r, int g, int b) {
  table[i][0] = static_cast<uint8_t>(r);
  table[i][1] = static_cast<uint8_t>(g);
  table[i][2] = static_cast<uint8_t>(b);
}

// An 8-bit colour of the given EGA levels (0..3 each).
void set_levels(gifview::Rgb* table, int i, int r, int g, int b) {
  set_colour(table, i, r * 85, g * 85, b * 85);
}

void fresh(bool mode_256) {
  pic = gifview::PictureState{};
  pic.vga_mode_selected = mode_256;
  pic.first_image = true;
  pic.active_palette = pic.palette;
}

TEST(ColourMapping, EgaValuesAndLevels) {
  const uint8_t samples[][3] = {{0, 63, 64}, {127, 128, 191}, {192, 255, 0}};
  EXPECT_EQ(gifview::ega_value_of(samples[0]), 0x08);                // blue secondary only
  EXPECT_EQ(gifview::ega_value_of(samples[1]), 0x20 | 0x02 | 0x01);  // red secondary, green and blue primary
  EXPECT_EQ(gifview::ega_value_of(samples[2]), 0x24 | 0x12);
  const auto l = gifview::ega_levels(0x3F);
  EXPECT_EQ(l.red + l.green + l.blue, 9);
  const auto m = gifview::ega_levels(0x21);  // r (secondary red) and B (primary blue)
  EXPECT_EQ(m.red, 1);
  EXPECT_EQ(m.green, 0);
  EXPECT_EQ(m.blue, 2);
}

TEST(ColourMapping, SixteenColoursBecomeTheRegisters) {
  fresh(false);
  for (int i = 0; i < 16; ++i) set_levels(pic.palette, i, i % 4, (i / 4) % 4, 3 - i % 4);
  pic.active_palette = pic.palette;
  pic.palette_source = 1;
  pic.color_count = 16;
  EXPECT_EQ(gifview::map_colours(16), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(pic.pixel_map[i], i);
    EXPECT_EQ(pic.ega_palette[i], gifview::ega_value_of(pic.palette[i]));
    EXPECT_EQ(pic.ega_palette_base[i], pic.ega_palette[i]);
  }
}

TEST(ColourMapping, TwoColoursAreBlackAndGrey) {
  fresh(false);
  set_colour(pic.palette, 0, 255, 0, 0);
  set_colour(pic.palette, 1, 0, 0, 255);
  pic.color_count = 2;
  EXPECT_EQ(gifview::map_colours(2), 2);
  EXPECT_EQ(pic.ega_palette[0], 0x00);
  EXPECT_EQ(pic.ega_palette[1], 0x07);
  EXPECT_EQ(pic.text_color, 7);
  EXPECT_EQ(pic.pixel_map[1], 1);
}

TEST(ColourMapping, FewDistinctValuesKeepTheOtherSlots) {
  fresh(false);
  std::memset(pic.ega_palette_base, 0x15, 16);
  for (int i = 0; i < 256; ++i) set_levels(pic.palette, i, (i % 10) % 4, (i % 10) / 4, 1);
  pic.color_count = 256;
  EXPECT_EQ(gifview::map_colours(256), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pic.ega_palette_base[i], gifview::ega_value_of(pic.palette[i])) << i;
  for (int i = 10; i < 16; ++i) EXPECT_EQ(pic.ega_palette_base[i], 0x15) << i;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(pic.pixel_map[i], i % 10) << i;
}

TEST(ColourMapping, MostFrequentValuesThenTheFillList) {
  // 40 distinct EGA values: value k (k < 10) for 20 colours each, the other 30 only once.
  fresh(false);
  int n = 0;
  for (int k = 0; k < 10; ++k) {
    for (int j = 0; j < 20; ++j) set_levels(pic.palette, n++, k % 4, k / 4, 0);
  }
  for (int k = 0; k < 30; ++k) set_levels(pic.palette, n++, k % 4, (k / 4) % 4, 1 + k / 16);
  pic.color_count = static_cast<uint16_t>(n);
  EXPECT_EQ(gifview::map_colours(n), 40);
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(pic.ega_palette_base[k], gifview::ega_value_of(pic.palette[k * 20])) << k;
  // Six slots from the fill list, skipping 0x00, 0x02 and 0x04, which are among the ten.
  const uint8_t fill[] = {0x27, 0x01, 0x03, 0x05, 0x06, 0x07};
  for (int s = 10; s < 16; ++s) EXPECT_EQ(pic.ega_palette_base[s], fill[s - 10]) << s;
  // Every colour goes to an exact register when there is one, else to the nearest.
  for (int i = 0; i < n; ++i) {
    const uint8_t v = gifview::ega_value_of(pic.palette[i]);
    const uint8_t got = pic.ega_palette_base[pic.pixel_map[i]];
    bool present = false;
    for (uint8_t r : pic.ega_palette_base) present = present || r == v;
    if (present) {
      EXPECT_EQ(got, v) << i;
    } else {
      const auto want = gifview::ega_levels(v);
      const auto d = [&](uint8_t r) {
        const auto l = gifview::ega_levels(r);
        return (l.red - want.red) * (l.red - want.red) + (l.green - want.green) * (l.green - want.green) +
               (l.blue - want.blue) * (l.blue - want.blue);
      };
      for (uint8_t r : pic.ega_palette_base) EXPECT_LE(d(got), d(r)) << i;
    }
  }
}

TEST(ColourMapping, LargeSixteenColourModesFeedTheDac) {
  fresh(false);
  pic.ega_hi_mode = 1;
  for (int i = 0; i < 16; ++i) set_levels(pic.palette, i, 3 - i % 4, i % 4, (i / 4) % 4);
  pic.color_count = 16;
  gifview::map_colours(16);
  for (int i = 0; i < 16; ++i) {
    const auto l = gifview::ega_levels(pic.ega_palette[i]);
    EXPECT_EQ(pic.palette[i][0], l.red * 85);
    EXPECT_EQ(pic.palette[i][2], l.blue * 85);
  }
}

TEST(ColourMapping, LocalTableOnlyOf256GivesTheCube) {
  fresh(true);
  pic.palette_source = 2;
  pic.active_palette = pic.local_palette;
  for (int i = 0; i < 256; ++i) set_colour(pic.local_palette, i, i, 255 - i, (i * 3) % 256);
  set_colour(pic.local_palette, 7, 255, 255, 255);
  pic.color_count = 256;
  EXPECT_EQ(gifview::map_colours(256), 256);
  EXPECT_EQ(pic.palette[215][0], 250);
  EXPECT_EQ(pic.palette[43][1], 50);  // 43 = 1*36 + 1*6 + 1
  EXPECT_EQ(pic.pixel_map[7], 215);
  // 76 -> 1 (76 mod 50 = 26 rounds up to 2), 75 -> 1 (25 rounds down).
  set_colour(pic.local_palette, 9, 76, 75, 0);
  gifview::map_colours(256);
  EXPECT_EQ(pic.pixel_map[9], 2 * 36 + 1 * 6);
}

TEST(ColourMapping, LaterImagesMatchTheFirstPalette) {
  fresh(true);
  pic.palette_source = 1;
  for (int i = 0; i < 4; ++i) set_colour(pic.palette, i, i * 80, 0, 0);
  pic.color_count = 4;
  gifview::map_colours(4);
  EXPECT_EQ(pic.text_color, 3);  // farthest from entry 0 among 1..15
  pic.first_image = false;
  pic.active_palette = pic.local_palette;
  set_colour(pic.local_palette, 0, 170, 0, 0);  // 160 is 10 away, 240 is 70
  set_colour(pic.local_palette, 1, 0, 0, 0);
  gifview::map_colours(2);
  EXPECT_EQ(pic.pixel_map[0], 2);
  EXPECT_EQ(pic.pixel_map[1], 0);
}

}  // namespace

// SPDX-License-Identifier: MIT
// The mode table's choices: colour depth, the row for a new picture, larger and smaller modes,
// and the mode specifications of the command line.
#include <gtest/gtest.h>

#include <cstring>

#include "programs/gifview/entry.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/tests/viewer_record.h"

namespace {

using namespace gifview;
using gifview_test::mode_table;
using gifview_test::pic;

void adapter(std::initializer_list<int> rows) {
  pic = PictureState{};
  for (int r : rows) pic.mode_available[r] = 1;
  for (int r : rows) {
    if (r <= kVga600) ++pic.vga_present;
    if (r >= 1 && r <= kVga600) ++pic.ext_vga_available;
  }
}

int row_for(int w, int h) {
  pic.screen_width = static_cast<uint16_t>(w);
  pic.screen_height = static_cast<uint16_t>(h);
  decide_colour_depth();
  choose_mode(0);
  apply_mode(false);
  return pic.mode_index;
}

const std::initializer_list<int> kSvga = {kVga200, kVga350, kVga480, kVga600,
                                          kEga350, kEga480, kEga600, kEga768};
const std::initializer_list<int> kPlainVga = {kVga200, kEga350, kEga480};

TEST(Modes, RowsForNewPictures) {
  adapter(kSvga);
  EXPECT_EQ(row_for(320, 200), kVga200);
  EXPECT_TRUE(pic.vga256);
  EXPECT_EQ(row_for(640, 350), kVga480);  // VGA480 wins over VGA350
  EXPECT_EQ(row_for(800, 600), kVga480);
  EXPECT_EQ(row_for(1024, 768), kVga480);
  adapter(kPlainVga);
  EXPECT_EQ(row_for(320, 200), kVga200);
  EXPECT_EQ(row_for(640, 480), kEga480);
  EXPECT_FALSE(pic.vga256);
  EXPECT_EQ(row_for(640, 350), kEga350);
  adapter({kEga350});
  pic.vga_present = 0;
  EXPECT_EQ(row_for(1024, 768), kEga350);
  adapter(kSvga);
  pic.force_ega = 1;
  EXPECT_EQ(row_for(320, 200), kEga350);
  EXPECT_EQ(row_for(640, 480), kEga480);
}

TEST(Modes, LargerAndSmaller) {
  adapter(kSvga);
  row_for(800, 600);
  ASSERT_EQ(choose_mode(1), 1);
  EXPECT_EQ(pic.mode_index, kVga600);
  apply_mode(false);
  EXPECT_EQ(choose_mode(1), 0);
  ASSERT_EQ(choose_mode(-1), 1);
  EXPECT_EQ(pic.mode_index, kVga480);
  apply_mode(false);
  ASSERT_EQ(choose_mode(-1), 1);  // VGA350 is no narrower than VGA480
  EXPECT_EQ(pic.mode_index, kVga200);
  // "+" from VGA200 lands on VGA350, which gives way to VGA480 when EGA480 exists.
  apply_mode(false);
  ASSERT_EQ(choose_mode(1), 1);
  EXPECT_EQ(pic.mode_index, kVga480);

  // Sixteen colours stay in the sixteen-colour rows.
  adapter(kSvga);
  pic.force_ega = 1;
  row_for(1024, 768);
  EXPECT_EQ(pic.mode_index, kEga480);
  ASSERT_EQ(choose_mode(1), 1);
  EXPECT_EQ(pic.mode_index, kEga600);
  apply_mode(false);
  ASSERT_EQ(choose_mode(1), 1);
  EXPECT_EQ(pic.mode_index, kEga768);
  apply_mode(false);
  EXPECT_EQ(pic.ega_hi_mode, 1);
  EXPECT_EQ(choose_mode(1), 0);
  row_for(640, 350);
  EXPECT_EQ(choose_mode(-1), 0);
  EXPECT_EQ(pic.mode_index, kEga350);
}

TEST(Modes, DisplayFields) {
  adapter(kSvga);
  pic.force_ega = 1;
  row_for(640, 480);
  pic.mode_index = kEga480;
  apply_mode(false);
  EXPECT_EQ(pic.bytes_per_line, 640);  // into the buffer: a byte a pixel
  EXPECT_EQ(pic.vga_mode_selected, 0);
  pic.mode_index = kVga600;
  apply_mode(false);
  EXPECT_EQ(pic.display_width, 800);
  EXPECT_EQ(pic.display_height, 600);
  EXPECT_EQ(pic.vga_mode_selected, 1);
  EXPECT_EQ(pic.ega_hi_mode, 0);
}

TEST(Modes, SpecificationsAndLocks) {
  EXPECT_EQ(parse_number("46"), 46);
  EXPECT_EQ(parse_number("0X2E"), 0x2E);
  EXPECT_EQ(parse_number("0X100,5"), 0x100);
  EXPECT_EQ(parse_number(" 1 2"), 12);
  EXPECT_EQ(parse_number("1A"), 20);  // A counts 10 in base 10 too

  adapter(kPlainVga);
  char mode_text[] = "VGA400,0X5E,0X100";
  take_mode_spec(mode_text, false);
  EXPECT_EQ(pic.mode_available[kVga400], 1);
  EXPECT_EQ(mode_table[kVga400].mode_number, 0x5E);
  EXPECT_EQ(mode_table[kVga400].extra, 0x100);
  EXPECT_EQ(pic.ext_vga_available, 1);
  char lock[] = "LVGA400";
  take_mode_spec(lock, true);
  EXPECT_TRUE(pic.locked_mode.on);
  EXPECT_EQ(pic.locked_mode.row, kVga400);
  EXPECT_EQ(row_for(100, 100), kVga400);
  mode_table[kVga400].extra = 0;

  char unknown[] = "XGA999,1";
  take_mode_spec(unknown, false);  // ignored
  char spec46[] = "VGA480,46";
  take_mode_spec(spec46, false);
  EXPECT_EQ(mode_table[kVga480].mode_number, 0x2E);
}

TEST(Modes, LockedSixteenColourRowDecidesTheColours) {
  adapter(kSvga);
  pic.locked_mode = {1, kEga480};
  EXPECT_EQ(row_for(320, 200), kEga480);
  EXPECT_EQ(pic.vga256, 0);
  EXPECT_EQ(pic.vga_mode_selected, 0);
}

TEST(Arguments, Classes) {
  pic = PictureState{};
  std::strcpy(pic.file_pattern, "*.GIF");
  char help[] = "?";
  EXPECT_EQ(classify_argument(help), kHelp);
  char ext[] = ".pcx";
  EXPECT_EQ(classify_argument(ext), kMenu);
  EXPECT_STREQ(pic.file_pattern, "*.PCX");
  char pattern[] = "a:\\pics\\m*.gif";
  EXPECT_EQ(classify_argument(pattern), kMenu);
  EXPECT_STREQ(pic.file_pattern, "M*.GIF");
  EXPECT_STREQ(pic.dir_prefix, "A:\\PICS\\");
  char script[] = "@show";
  EXPECT_EQ(classify_argument(script), kScript);
  EXPECT_STREQ(pic.file_pattern, "SHOW");
  char file[] = "picture.exe";
  EXPECT_EQ(classify_argument(file), kFile);
  EXPECT_STREQ(argument_path(), "PICTURE.EXE");
  char quit[] = "/r";
  EXPECT_EQ(classify_argument(quit), kMenu);
  EXPECT_EQ(pic.quit_after_show, 1);
  char ega[] = "/e";
  classify_argument(ega);
  EXPECT_EQ(pic.force_ega, 1);
  char no_small[] = "/n";
  classify_argument(no_small);
  EXPECT_EQ(pic.no_small_vga, 0);  // only once an extended VGA row is known
}

}  // namespace

// SPDX-License-Identifier: MIT
// The view procedure on a machine made in this process: the off-screen buffer of the slide shows
// with double size, the file information, and modes that do not exist.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/devices/keys.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/renderer.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/tests/viewer_machine.h"
#include "programs/gifview/tests/viewer_record.h"
#include "programs/gifview/view_picture.h"
#include "tests/support/gif_pictures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using gifview_test::pic;

// Steps of 5 pixels and 3 lines, no noise: the doubled screen is compared pixel by pixel.
constexpr bh_test::Bands kBands{5, 3};

Bytes make_picture(int w, int h, int colours) {
  auto file = bh_test::band_picture(w, h, colours, kBands, 4096);
  EXPECT_TRUE(file.has_value());
  return file.value_or(Bytes{});
}

class ViewProcedure : public gifview_test::ViewerOnMachine {
 protected:
  static pc::Picture screen() {
    pc::Picture p;
    pc::render_display(pc::machine(), p, true);
    return p;
  }

  // The picture's colour as the screen shows it, scaled by the doubling.
  static int differences(const pc::Picture& p, int w, int h, int colours, int sx, int sy) {
    int differ = 0;
    for (int y = 0; y < h * sy && y < p.height; ++y) {
      for (int x = 0; x < w * sx && x < p.width; ++x) {
        const uint8_t i = kBands(x / sx, y / sy, colours);
        uint32_t want = 0xFF000000;
        for (int c = 0; c < 3; ++c) {
          const uint8_t v = static_cast<uint8_t>(bh_test::test_colour(colours, i, c) / 4);
          want |= static_cast<uint32_t>((v << 2) | (v >> 4)) << (16 - 8 * c);
        }
        if (p.pixels[static_cast<std::size_t>(y) * p.width + x] != want) ++differ;
      }
    }
    return differ;
  }
};

TEST_F(ViewProcedure, BufferedDoubleSizeIn16ColoursFillsItsOwnBuffer) {
  start(pc::AdapterKind::ega);
  write("HALF.GIF", make_picture(300, 150, 16));
  const uint16_t free_before = gifview::dos_largest_block();
  pic.slide_show = 1;
  pic.double_size = 1;
  ASSERT_EQ(gifview::view_picture("HALF.GIF", gifview::kDecodeToBuffer), 300);
  EXPECT_EQ(pic.screen_width, 600);
  EXPECT_EQ(pic.screen_height, 300);
  // The buffer holds what was written: 600 x 300 bytes.
  EXPECT_LE(gifview::dos_largest_block() + (600 * 300) / 16 + 1, free_before + 1);
  ASSERT_EQ(gifview::view_picture("HALF.GIF", gifview::kShowBuffer), 0);
  EXPECT_EQ(gifview::dos_largest_block(), free_before);  // given back, the arena whole
  const pc::Picture p = screen();
  ASSERT_EQ(p.width, 640);
  EXPECT_EQ(differences(p, 300, 150, 16, 2, 2), 0);
}

TEST_F(ViewProcedure, SlideShowsDropDoubleSizeIn256Colours) {
  start(pc::AdapterKind::svga);
  write("SMALL.GIF", make_picture(150, 100, 256));
  pic.slide_show = 1;
  pic.double_size = 1;
  ASSERT_EQ(gifview::view_picture("SMALL.GIF", gifview::kDecodeToBuffer), 150);
  EXPECT_EQ(pic.double_size, 0);
  ASSERT_EQ(gifview::view_picture("SMALL.GIF", gifview::kShowBuffer), 0);
  const pc::Picture p = screen();
  ASSERT_EQ(p.width, 320);
  EXPECT_EQ(differences(p, 150, 100, 256, 1, 1), 0);
}

TEST_F(ViewProcedure, InformationCountsEgaColoursOnlyWithoutVga) {
  start(pc::AdapterKind::ega);
  write("MANY.GIF", make_picture(64, 64, 256));
  // The distinct EGA levels among the ramp's 256 colours.
  std::set<int> levels;
  const auto level = [](int c) { return c < 64 ? 0 : c < 128 ? 1 : c < 192 ? 2 : 3; };
  for (int i = 0; i < 256; ++i) {
    levels.insert(level(bh_test::test_colour(256, i, 0)) * 16 + level(bh_test::test_colour(256, i, 1)) * 4 +
                  level(bh_test::test_colour(256, i, 2)));
  }
  EXPECT_EQ(gifview::view_picture("MANY.GIF", gifview::kInformation), static_cast<int>(levels.size()));
  EXPECT_EQ(pic.color_count, 256);
  EXPECT_EQ(pic.screen_width, 64);
  EXPECT_EQ(gifview::view_picture("NONE.GIF", gifview::kInformation), gifview::kNotReadable);
}

TEST_F(ViewProcedure, NoLargerModeLeavesTheScreen) {
  start(pc::AdapterKind::svga);
  write("BIG.GIF", make_picture(800, 600, 256));
  ASSERT_EQ(gifview::view_picture("BIG", gifview::kShow), 640);
  ASSERT_EQ(gifview::view_picture("BIG", gifview::kShowLarger), 800);
  EXPECT_EQ(pic.mode_index, gifview::kVga600);
  EXPECT_EQ(gifview::view_picture("BIG", gifview::kShowLarger), 0);
  EXPECT_EQ(pic.mode_index, gifview::kVga600);
  EXPECT_EQ(differences(screen(), 800, 600, 256, 1, 1), 0);
}

}  // namespace

namespace {

void type(const std::string& keys) {
  for (char c : keys) {
    const auto word = pc::key_word_for_char(static_cast<uint8_t>(c));
    ASSERT_TRUE(word.has_value());
    ASSERT_TRUE(pc::keyboard_push(*word));
  }
}

std::string text_row(int row, int columns) {
  std::string s;
  for (int col = 0; col < columns; ++col)
    s += static_cast<char>(pc::peekb(0xB800, static_cast<uint16_t>(row * 160 + col * 2)));
  return s;
}

TEST_F(ViewProcedure, ScreenServicesOnTheTextScreen) {
  start(pc::AdapterKind::vga);
  gifview::write_text_direct(24, 3, 0x1E, "AB");
  EXPECT_EQ(pc::peekb(0xB800, 3846), 'A');
  EXPECT_EQ(pc::peekb(0xB800, 3847), 0x1E);

  // Twelve characters at most (the BIOS buffer holds 15 keys, so two lines).
  gifview::set_cursor(5, 10);
  type("ABCDEFGHIJKLM\r");
  char line[13] = {};
  gifview::read_line(line, 7, 12);
  EXPECT_STREQ(line, "ABCDEFGHIJKL");
  EXPECT_EQ(text_row(5, 24), std::string(10, ' ') + "ABCDEFGHIJKL  ");
  // Backspace at the start does nothing, later it takes a character back; extended keys are dropped.
  gifview::set_cursor(6, 0);
  type("\bAB\b");
  pc::keyboard_push(*pc::key_word(pc::PcKey::F1));
  type("\r");
  gifview::read_line(line, 7, 12);
  EXPECT_STREQ(line, "A");
  EXPECT_EQ(text_row(6, 3), "A  ");

  // Only y, Y, n and N answer; every key is echoed over the prompt's last character.
  pic.text_color = 7;
  type("q7y");
  EXPECT_EQ(gifview::ask_yes_no(2, 0, "Sure? "), 'Y');
  EXPECT_EQ(text_row(2, 6), "Sure?Y");

  const uint16_t shape = [] {
    pc::Registers r;
    r.ax = 0x0300;
    pc::int86(0x10, r);
    return r.cx;
  }();
  gifview::hide_cursor(true);
  gifview::hide_cursor(false);
  pc::Registers r;
  r.ax = 0x0300;
  pc::int86(0x10, r);
  EXPECT_EQ(r.cx, shape);
}

}  // namespace

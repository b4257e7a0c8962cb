// SPDX-License-Identifier: MIT
// The border colour in the adapter itself: the console drives the overscan register in a
// machine made by the test.
#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/renderer.h"
#include "platform/video/video_state.h"
#include "programs/console/console.h"
#include "programs/console/console_run.h"
#include "tests/support/machine_fixture.h"

namespace {

class Border : public bh_test::InProcessMachine {
 protected:
  static uint8_t overscan() { return video_state(pc::machine()).attr[0x11]; }
  const console::ConsoleRunRecord run;  // the console of the program the test stands for
};

TEST_F(Border, FollowsTheCurrentColoursAndSurvivesAModeSet) {
  console::set_colour(7, 0, 1);
  EXPECT_EQ(overscan(), 1);
  console::set_colour(14, 4);  // an omitted border keeps its value
  EXPECT_EQ(overscan(), 1);
  console::set_text_mode();  // the mode set loads the default; the current border comes back
  EXPECT_EQ(overscan(), 1);
  console::set_colour(0, 0, 0);
  console::clear_screen();
  EXPECT_EQ(overscan(), 0);
  for (uint16_t offset = 0; offset < 4000; ++offset)
    ASSERT_EQ(pc::peekb(0xB800, offset), offset % 2 ? 0x00 : ' ');
}

// The border shows the colour the same number has as a text colour (dark grey, yellow, ...).
TEST_F(Border, ShowsTheTextColourOfItsNumber) {
  for (int colour : {1, 6, 8, 14, 15}) {
    console::set_colour(7, 0, colour);
    pc::Picture picture;
    pc::render_display(pc::machine(), picture);
    EXPECT_EQ(picture.border, pc::text_colour_rgb(pc::machine(), static_cast<uint8_t>(colour))) << colour;
  }
}

}  // namespace

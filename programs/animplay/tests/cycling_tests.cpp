// SPDX-License-Identifier: MIT
// Colour cycling: which ranges rotate, how often, and in which direction, as the DAC shows it.
#include <gtest/gtest.h>

#include "platform/video/video_state.h"
#include "programs/animplay/display.h"
#include "programs/animplay/records.h"
#include "programs/animplay/tests/player_fixture.h"
#include "programs/animplay/tests/player_record.h"

namespace {

using animplay::CycleRange;

class Cycling : public animplay_test::PlayerMachine {
 protected:
  void SetUp() override {
    PlayerMachine::SetUp();
    // Entry i is red i x 4, so the DAC holds i in its red component.
    for (int i = 0; i < 256; ++i) {
      animplay_test::palette[i * 4 + 2] = static_cast<uint8_t>(i * 4 % 256);
      animplay_test::palette[i * 4 + 1] = animplay_test::palette[i * 4 + 0] = 0;
    }
    for (CycleRange& r : animplay_test::cycle_ranges) r = CycleRange{};
  }
  void TearDown() override {
    animplay::stop_cycling();
    PlayerMachine::TearDown();
  }
  int red(int entry) { return video_state(pc::machine()).dac[entry][0]; }
  void steps(int n) {
    for (int i = 0; i < n; ++i) animplay::cycling_step();
  }
};

TEST_F(Cycling, AForwardRangeMovesEveryEntryUpAndTheLastToTheFirst) {
  animplay_test::cycle_ranges[0] = {0, 16384, 0, 16, 31};
  animplay::start_cycling(false);
  steps(1);
  EXPECT_EQ(red(16), 31);
  EXPECT_EQ(red(17), 16);
  EXPECT_EQ(red(31), 30);
}

TEST_F(Cycling, AReverseRangeMovesEveryEntryDownAndTheFirstToTheLast) {
  animplay_test::cycle_ranges[0] = {0, 16384, animplay::kCycleReverse, 16, 31};
  animplay::start_cycling(false);
  steps(1);
  EXPECT_EQ(red(16), 17);
  EXPECT_EQ(red(30), 31);
  EXPECT_EQ(red(31), 16);
}

TEST_F(Cycling, TheRateSaysHowManyTicksAStepTakes) {
  animplay_test::cycle_ranges[0] = {0, 4096, 0, 40, 43};
  animplay_test::cycle_ranges[1] = {0, 16384, 0, 50, 50};  // low = high: never
  animplay_test::cycle_ranges[2] = {0, 0, 0, 60, 63};      // rate 0: never
  animplay::start_cycling(false);
  // (Entries 50 and 60 keep their colours whatever happens to the others; the DAC was not sent them.)
  video_state(pc::machine()).dac[50][0] = 50;
  video_state(pc::machine()).dac[60][0] = 60;
  video_state(pc::machine()).dac[40][0] = 63;
  steps(3);
  EXPECT_EQ(red(40), 63) << "nothing sent before the fourth tick";
  steps(1);
  EXPECT_EQ(red(40), 43);
  EXPECT_EQ(red(41), 40);
  EXPECT_EQ(red(50), 50);
  EXPECT_EQ(red(60), 60);
}

TEST_F(Cycling, WantedOnlyWithTheFlagAndAMovingRange) {
  animplay::PlayItem item;
  item.flags = animplay::kCyclingFlag;
  EXPECT_FALSE(animplay::cycling_wanted(item));
  animplay_test::cycle_ranges[5] = {0, 100, 0, 3, 3};
  EXPECT_FALSE(animplay::cycling_wanted(item));
  animplay_test::cycle_ranges[5] = {0, 100, 0, 3, 4};
  EXPECT_TRUE(animplay::cycling_wanted(item));
  item.flags = 0;
  EXPECT_FALSE(animplay::cycling_wanted(item));
}

TEST(DisplayCheck, VgaAndMcgaClassesPass) {
  for (uint8_t bl : std::initializer_list<uint8_t>{0x07, 0x08, 0x0B, 0x0C})
    EXPECT_TRUE(animplay::display_code_supported(0x1A, bl)) << int(bl);
  for (uint8_t bl : std::initializer_list<uint8_t>{0x01, 0x02, 0x04, 0x05})
    EXPECT_FALSE(animplay::display_code_supported(0x1A, bl)) << int(bl);
  EXPECT_FALSE(animplay::display_code_supported(0x00, 0x08));
}

}  // namespace

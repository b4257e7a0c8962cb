// SPDX-License-Identifier: MIT
// A still-picture item on a machine in this process: its palette and bitmap on the screen, the
// page slot lent to the readers, and colour cycling from its own timer routine, tick by tick in
// virtual time.
#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/display.h"
#include "programs/animplay/still_item.h"
#include "programs/animplay/stills/tests/stills_fixture.h"
#include "programs/animplay/tests/player_record.h"

namespace {

using namespace stills_test;
using namespace animplay;
using namespace animplay_test;

class StillItem : public StillsMachine {
 protected:
  void SetUp() override {
    StillsMachine::SetUp();
    save_display_state();
    check_adapter();
    enter_graphics();
    ASSERT_TRUE(allocate_page_slots());
    set_up_bitmaps(cache.slot_segment[0]);
  }
  void TearDown() override {
    stop_cycling();
    for (int i = 0; i < cache.slots_allocated; ++i) pc::dos_free(cache.slot_segment[i]);
    cache = PageCache{};
    StillsMachine::TearDown();
  }

  static PlayItem item_of(const char* name, const char* extension, uint16_t type, uint8_t flags) {
    PlayItem item;
    item.type = type;
    item.flags = flags;
    item.name_at = 4;
    std::strcpy(item.text, "c:\\");
    std::strcpy(item.text + item.name_at, name);
    item.extension_at = static_cast<uint8_t>(item.name_at + std::strlen(name) + 1);
    std::strcpy(item.text + item.extension_at, extension);
    return item;
  }

  // The DAC entry as the adapter holds it (6 bits a component).
  static Rgb dac(int index) {
    pc::outportb(0x3C7, static_cast<uint8_t>(index));
    Rgb c;
    c.r = pc::inportb(0x3C9);
    c.g = pc::inportb(0x3C9);
    c.b = pc::inportb(0x3C9);
    return c;
  }

  static uint16_t bios_ticks() {
    pc::Registers r;
    r.ax = 0;
    pc::int86(0x1A, r);
    return r.dx;
  }

  static void wait_for_next_tick() {
    const uint16_t start = bios_ticks();
    for (long polls = 0; bios_ticks() == start; ++polls) ASSERT_LT(polls, 10'000'000) << "the clock stopped";
  }
};

// Colour i of the cycling test: distinct 6-bit levels.
Rgb level_colour(int i) {
  return {static_cast<uint8_t>(i * 4), static_cast<uint8_t>(252 - i * 4),
          static_cast<uint8_t>((i * 12) & 0xFC)};
}

TEST_F(StillItem, PictureAndPaletteReachTheScreen) {
  const Indexed p = pattern_picture(320, 200, 256);
  put("pic.lbm", form("ILBM", {bmhd(320, 200, 8, 0, 1), cmap(p.colours), planar_body(p, 8, true, false)}));
  const int slots = cache.slots_allocated;
  ASSERT_GT(slots, 2);
  PlayItem item = item_of("pic", "lbm", kLbmType, kBlackFirstFlag);
  read_picture_item(item);
  EXPECT_EQ(cache.slots_allocated, slots) << "the slot lent to the reader came back";
  present_picture(item);
  int differ = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t index = pc::peekb(0xA000, static_cast<uint16_t>(y * 320 + x));
      const Rgb want = p.colours[p.at(x, y)];
      const Rgb got = dac(index);
      differ += !(got == Rgb{static_cast<uint8_t>(want.r / 4), static_cast<uint8_t>(want.g / 4),
                             static_cast<uint8_t>(want.b / 4)});
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_FALSE(cycle.cycling_on) << "a picture without ranges does not cycle";
}

TEST_F(StillItem, WithTwoSlotsNoneIsLent) {
  while (cache.slots_allocated > 2) pc::dos_free(cache.slot_segment[--cache.slots_allocated]);
  const Indexed p = pattern_picture(64, 8, 16);
  put("two.lbm", form("ILBM", {bmhd(64, 8, 4, 0, 1), cmap(p.colours), planar_body(p, 4, true, false)}));
  const uint16_t kept[2] = {cache.slot_segment[0], cache.slot_segment[1]};
  PlayItem item = item_of("two", "lbm", kLbmType, 0);
  read_picture_item(item);
  EXPECT_EQ(cache.slots_allocated, 2);
  EXPECT_EQ(cache.slot_segment[0], kept[0]);
  EXPECT_EQ(cache.slot_segment[1], kept[1]);
  present_picture(item);
  EXPECT_EQ(pc::peekb(0xA000, 5), p.at(5, 0));
}

TEST_F(StillItem, ASmallPcxLiesOnColour15) {
  Bytes file = cat({pcx_header(5, 8, 1, 2, 2, 2), Bytes{1, 2, 3, 4}, Bytes{12}, Bytes(768, 0x40)});
  put("small.pcx", file);
  PlayItem item = item_of("small", "pcx", kPcxType, 0);
  read_picture_item(item);
  present_picture(item);
  EXPECT_EQ(pc::peekb(0xA000, 0), 1);
  EXPECT_EQ(pc::peekb(0xA000, 321), 4);
  EXPECT_EQ(pc::peekb(0xA000, 2), 15);
  EXPECT_EQ(pc::peekb(0xA000, 63999), 15);
}

// One step a tick at rate 16384, one every fourth tick at 4096, and a reversed range the other
// way; entries outside the ranges never move.
TEST_F(StillItem, ColourCyclingTickByTick) {
  std::vector<Rgb> colours(64);
  for (int i = 0; i < 64; ++i) colours[i] = level_colour(i);
  Indexed p = pattern_picture(16, 4, 64);
  // CRNG rates: 4915 and above is one step a tick; 1229 becomes 4096.
  put("cycle.lbm",
      form("ILBM", {bmhd(16, 4, 6, 0, 1), cmap(colours), crng(5000, 1, 16, 23), crng(1229, 1, 24, 31),
                    crng(16384, 3, 40, 32), planar_body(p, 6, true, false)}));
  PlayItem item = item_of("cycle", "lbm", kLbmType, kCyclingFlag);
  read_picture_item(item);
  ASSERT_TRUE(cycling_wanted(item));
  present_picture(item);
  ASSERT_TRUE(cycle.cycling_on);
  ASSERT_TRUE(cycle.cycling_own_timer);
  const auto shown = [](int i) {
    const Rgb c = level_colour(i);
    return Rgb{static_cast<uint8_t>(c.r / 4), static_cast<uint8_t>(c.g / 4), static_cast<uint8_t>(c.b / 4)};
  };
  // A tick may come between the routine's start and the first look: how many have come shows in
  // the range that moves every tick.
  const int before = dac(16) == shown(16) ? 0 : dac(16) == shown(23) ? 1 : -1;
  ASSERT_GE(before, 0);
  for (int i = 32; i < 64; ++i)
    ASSERT_EQ(dac(i), shown(before == 0 || i > 40 ? i : i == 40 ? 32 : i + 1)) << i;
  for (int k = 1; k <= 12; ++k) {
    wait_for_next_tick();
    const int tick = before + k;
    for (int i = 0; i < 64; ++i) {
      int from = i;
      if (i >= 16 && i <= 23) from = 16 + (i - 16 - tick % 8 + 8) % 8;        // upwards, each tick
      if (i >= 24 && i <= 31) from = 24 + (i - 24 - (tick / 4) % 8 + 8) % 8;  // every fourth tick
      if (i >= 32 && i <= 40) from = 32 + (i - 32 + tick % 9) % 9;            // downwards
      ASSERT_EQ(dac(i), shown(from)) << "entry " << i << " after " << tick << " ticks";
    }
  }
  stop_cycling();
  EXPECT_EQ(pc::getvect(8) == cycle.previous_vector, true) << "the timer vector is back";
}

TEST_F(StillItem, WithoutTheCyclingFlagNothingMoves) {
  std::vector<Rgb> colours(64);
  for (int i = 0; i < 64; ++i) colours[i] = level_colour(i);
  const Indexed p = pattern_picture(16, 4, 64);
  put("cycle.lbm", form("ILBM", {bmhd(16, 4, 6, 0, 1), cmap(colours), crng(5000, 1, 16, 23),
                                 planar_body(p, 6, true, false)}));
  PlayItem item = item_of("cycle", "lbm", kLbmType, 0);
  read_picture_item(item);
  present_picture(item);
  EXPECT_FALSE(cycle.cycling_on);
  for (int t = 0; t < 3; ++t) wait_for_next_tick();
  EXPECT_EQ(dac(16).r, level_colour(16).r / 4);
}

}  // namespace

// SPDX-License-Identifier: MIT
// The page cache: how many pages are read before playback starts, and how many slots an animation
// uses.
#include <gtest/gtest.h>

#include <cstring>

#include "disk/intro/lpf_encoder.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/tests/player_fixture.h"
#include "programs/animplay/tests/player_record.h"

namespace {

using animplay::PlayItem;

PlayItem item_named(const char* name, uint8_t flags) {
  PlayItem item;
  std::snprintf(item.text, sizeof item.text, "c:\\");
  item.name_at = 4;
  std::strcpy(item.text + item.name_at, name);
  item.extension_at = static_cast<uint8_t>(item.name_at + std::strlen(name) + 1);
  std::strcpy(item.text + item.extension_at, "ANM");
  item.flags = flags;
  return item;
}

// Frames filled with 1, 2, ...: one record a page.
lpf::Bytes pages_file(int pages) {
  std::vector<lpf::Bytes> records;
  for (int k = 0; k < pages; ++k) {
    records.push_back(
        formats::make_record(formats::whole_frame_body(lpf::Frame(64000, static_cast<uint8_t>(k + 1)))));
  }
  lpf::FileOptions o;
  o.max_records_per_page = 1;
  return lpf::write_lpf(records, o);
}

int pages_loaded() {
  int n = 0;
  for (int i = 0; i < animplay_test::cache.slots_allocated; ++i) n += animplay_test::cache.slot_page[i] >= 0;
  return n;
}

class PageCache : public animplay_test::PlayerMachine {};

TEST_F(PageCache, PreloadReadsAsManyPagesAsThereAreSlots) {
  write_file("A.ANM", pages_file(5));
  ASSERT_TRUE(animplay::allocate_page_slots());
  ASSERT_GE(animplay_test::cache.slots_allocated, 5);
  for (const bool preload : {true, false}) {
    PlayItem item = item_named("a", preload ? animplay::kPreloadFlag : 0);
    animplay_test::playback.item = &item;
    ASSERT_TRUE(animplay::open_animation(item));
    animplay::reset_cache();
    EXPECT_EQ(animplay_test::cache.slots_used, 5) << "only as many slots as pages";
    animplay::load_first_pages();
    EXPECT_EQ(pages_loaded(), preload ? 5 : 1);
    animplay::close_animation();
  }
}

TEST_F(PageCache, PagesGoToTheSlotsInTurnAndWrapToTheFirstRecord) {
  write_file("A.ANM", pages_file(3));
  ASSERT_TRUE(animplay::allocate_page_slots());
  PlayItem item = item_named("a", 0);
  animplay_test::playback.item = &item;
  ASSERT_TRUE(animplay::open_animation(item));
  animplay::reset_cache();
  for (int i = 0; i < 5; ++i) animplay::load_next_page();
  EXPECT_EQ(pages_loaded(), 3);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(animplay_test::cache.slot_page[s], s);
    // The page is in the slot as the file has it: the record's first body byte after its head.
    const uint8_t* slot = pc::MK_FP(animplay_test::cache.slot_segment[s], 0).host(64);
    EXPECT_EQ(slot[8 + 2 + 2 + 2], s + 1);
  }
  EXPECT_EQ(animplay_test::cache.prefetch_record, 0);
  animplay::close_animation();
}

}  // namespace

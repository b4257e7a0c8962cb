// SPDX-License-Identifier: MIT
// The checks of an LPF file's head and the cycle table rules.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "programs/animplay/anim_file.h"

namespace {

using animplay::AnimHeader;
using animplay::HeadCheck;
using animplay::PageDescriptor;

AnimHeader good_header() {
  AnimHeader h{};
  std::memcpy(h.identifier, "LPF ", 4);
  h.max_pages = 256;
  h.page_count = 1;
  h.record_count = 3;
  h.max_records_per_page = 256;
  h.page_table_offset = 1280;
  std::memcpy(h.content_type, "ANIM", 4);
  h.width = 320;
  h.height = 200;
  h.compression_type = 1;
  h.bitmap_type = 1;
  h.frame_count = 3;
  return h;
}

struct Bend {
  const char* name;
  std::function<void(AnimHeader&, PageDescriptor*)> change;
  HeadCheck expected;
};

class HeadChecks : public ::testing::TestWithParam<Bend> {};

TEST_P(HeadChecks, EachFieldIsChecked) {
  AnimHeader h = good_header();
  PageDescriptor table[256] = {};
  table[0] = {0, 3, 1000};
  GetParam().change(h, table);
  EXPECT_EQ(animplay::check_anim_head(h, table), GetParam().expected);
}

const Bend kBends[] = {
    {"as_made", [](AnimHeader&, PageDescriptor*) {}, HeadCheck::ok},
    {"identifier", [](AnimHeader& h, PageDescriptor*) { h.identifier[3] = 'X'; }, HeadCheck::invalid},
    {"max_pages", [](AnimHeader& h, PageDescriptor*) { h.max_pages = 255; }, HeadCheck::invalid},
    {"record_count_high_half", [](AnimHeader& h, PageDescriptor*) { h.record_count = 0x10003; },
     HeadCheck::invalid},
    {"max_records_per_page", [](AnimHeader& h, PageDescriptor*) { h.max_records_per_page = 257; },
     HeadCheck::invalid},
    {"page_table_offset", [](AnimHeader& h, PageDescriptor*) { h.page_table_offset = 1024; },
     HeadCheck::invalid},
    {"content_type", [](AnimHeader& h, PageDescriptor*) { h.content_type[0] = 'B'; }, HeadCheck::invalid},
    {"width_640", [](AnimHeader& h, PageDescriptor*) { h.width = 640; }, HeadCheck::invalid},
    {"height", [](AnimHeader& h, PageDescriptor*) { h.height = 201; }, HeadCheck::invalid},
    {"pixel_type", [](AnimHeader& h, PageDescriptor*) { h.pixel_type = 1; }, HeadCheck::invalid},
    {"compression_0", [](AnimHeader& h, PageDescriptor*) { h.compression_type = 0; }, HeadCheck::ok},
    {"compression_2", [](AnimHeader& h, PageDescriptor*) { h.compression_type = 2; }, HeadCheck::invalid},
    {"other_records", [](AnimHeader& h, PageDescriptor*) { h.other_records_per_frame = 1; },
     HeadCheck::invalid},
    {"bitmap_type", [](AnimHeader& h, PageDescriptor*) { h.bitmap_type = 0; }, HeadCheck::invalid},
    {"page_of_257_records", [](AnimHeader&, PageDescriptor* t) { t[0].record_count = 257; },
     HeadCheck::invalid},
    {"page_data_too_large", [](AnimHeader&, PageDescriptor* t) { t[0].data_bytes = 65521; },
     HeadCheck::invalid},
    {"page_not_fitting_its_slot",
     [](AnimHeader&, PageDescriptor* t) {
       t[0] = {0, 256, 65001};
     },
     HeadCheck::invalid},
    {"page_just_fitting_its_slot",
     [](AnimHeader&, PageDescriptor* t) {
       t[0] = {0, 4, 65504};
     },
     HeadCheck::ok},
    {"unused_entries_not_looked_at", [](AnimHeader&, PageDescriptor* t) { t[1].record_count = 999; },
     HeadCheck::ok},
    {"page_count_beyond_the_table", [](AnimHeader& h, PageDescriptor*) { h.page_count = 257; },
     HeadCheck::invalid},
};

INSTANTIATE_TEST_SUITE_P(Fields, HeadChecks, ::testing::ValuesIn(kBends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CycleRates, LaterVersionsAreConvertedToStepsPerTick) {
  EXPECT_EQ(animplay::convert_cycle_rate(1000), 3840);
  EXPECT_EQ(animplay::convert_cycle_rate(4096), 15872);
  EXPECT_EQ(animplay::convert_cycle_rate(16384), 16384);
  EXPECT_EQ(animplay::convert_cycle_rate(65535), 16384);
  EXPECT_EQ(animplay::convert_cycle_rate(0), 0);
}

TEST(CycleTable, VersionZeroKeepsTheRatesAndOthersConvertThem) {
  for (uint8_t version : {uint8_t{0}, uint8_t{1}}) {
    AnimHeader h = good_header();
    h.version = version;
    animplay::CycleRange ranges[16] = {};
    ranges[0] = {0, 1000, 0, 10, 20};
    animplay::take_cycle_table(h, ranges);
    EXPECT_EQ(ranges[0].rate, version == 0 ? 1000 : 3840);
    EXPECT_EQ(h.frame_count, 3u);
  }
}

TEST(CycleTable, AZeroFrameCountIsTakenFromTheCycleAreaWhichIsThenCleared) {
  AnimHeader h = good_header();
  h.frame_count = 0;
  h.frames_per_second = 0;
  animplay::CycleRange ranges[16] = {};
  const uint8_t area[8] = {12, 0, 0, 0, 35, 0, 0x44, 0x55};
  std::memcpy(ranges, area, sizeof area);
  ranges[3] = {0, 16384, 0, 1, 9};
  animplay::take_cycle_table(h, ranges);
  EXPECT_EQ(h.frame_count, 12u);
  EXPECT_EQ(h.frames_per_second, 35);
  for (const auto& r : ranges) EXPECT_EQ(r.rate | r.low | r.high | r.counter | r.flags, 0);
}

}  // namespace

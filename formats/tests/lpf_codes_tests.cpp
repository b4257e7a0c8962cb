// SPDX-License-Identifier: MIT
// Applying record bodies: every code, the checks that keep reads inside the body and writes inside
// the frame, and the record header's size.
#include <gtest/gtest.h>

#include <vector>

#include "formats/lpf_codes.h"

namespace {

using formats::ApplyResult;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kOld = 0x11;
constexpr std::size_t kGuard = 256;

struct Change {
  uint32_t at;
  Bytes bytes;
};

struct Case {
  const char* name;
  Bytes body;
  ApplyResult result;
  std::vector<Change> changes;  // what differs from the old frame afterwards
};

Bytes codes(Bytes data) {
  data.insert(data.begin(), {0x01, 0x00});
  return data;
}

class ApplyBody : public ::testing::TestWithParam<Case> {};

TEST_P(ApplyBody, ChangesOnlyWhatTheCodesSay) {
  const Case& c = GetParam();
  // The frame with guard bytes after it: nothing may be written there.
  std::vector<uint8_t> frame(formats::kLpfFrameBytes + kGuard, kOld);
  std::vector<uint8_t> expected = frame;
  for (const Change& ch : c.changes) {
    for (std::size_t i = 0; i < ch.bytes.size(); ++i) expected[ch.at + i] = ch.bytes[i];
  }
  EXPECT_EQ(formats::apply_body(c.body.data(), static_cast<uint32_t>(c.body.size()), frame.data()), c.result);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] != expected[i]) {
      ADD_FAILURE() << "byte " << i << " is " << int(frame[i]) << ", expected " << int(expected[i]);
      break;
    }
  }
}

Bytes whole(uint32_t n, uint8_t v) {
  Bytes b = {0x00, 0x00};
  b.insert(b.end(), n, v);
  return b;
}

const Case kCases[] = {
    {"empty_body", {}, ApplyResult::done, {}},
    {"one_byte_body", {0x01}, ApplyResult::lp8, {}},
    {"codes_without_data", codes({}), ApplyResult::done, {}},
    {"only_the_end_code", codes({0x80, 0x00, 0x00}), ApplyResult::done, {}},
    {"dump", codes({0x03, 7, 8, 9, 0x80, 0x00, 0x00}), ApplyResult::done, {{0, {7, 8, 9}}}},
    {"short_run_and_run_of_zero",
     codes({0x00, 0x00, 0x55, 0x00, 0x04, 0x66, 0x80, 0x00, 0x00}),
     ApplyResult::done,
     {{0, {0x66, 0x66, 0x66, 0x66}}}},
    {"short_skip_of_one", codes({0x81, 0x01, 0x22, 0x80, 0x00, 0x00}), ApplyResult::done, {{1, {0x22}}}},
    {"long_skip_then_dump",
     codes({0x80, 0x2C, 0x01, 0x02, 0xAA, 0xBB, 0x80, 0x00, 0x00}),
     ApplyResult::done,
     {{300, {0xAA, 0xBB}}}},
    {"long_dump", codes({0x80, 0x03, 0x80, 1, 2, 3, 0x80, 0x00, 0x00}), ApplyResult::done, {{0, {1, 2, 3}}}},
    {"long_run", codes({0x80, 0x05, 0xC0, 0x44, 0x80, 0x00, 0x00}), ApplyResult::done, {{0, Bytes(5, 0x44)}}},
    {"run_up_to_the_last_pixel",
     codes({0x80, 0xFF, 0x7F, 0x80, 0xFF, 0x79, 0x00, 0x02, 0x99, 0x80, 0x00, 0x00}),
     ApplyResult::done,
     {{63998, {0x99, 0x99}}}},
    {"two_long_skips_pass_the_frame",
     codes({0x80, 0xFF, 0x7F, 0x80, 0xFF, 0x7F, 0x80, 0x00, 0x00}),
     ApplyResult::lpc,
     {}},
    {"run_past_the_frame",
     codes({0x80, 0xFF, 0x7F, 0x80, 0xFF, 0x79, 0x00, 0x03, 0x99, 0x80, 0x00, 0x00}),
     ApplyResult::lpc,
     {}},
    {"long_dump_past_the_body", codes({0x80, 0x00, 0xBF, 0x80, 0x00, 0x00}), ApplyResult::lp5, {}},
    {"dump_past_the_body", codes({0x7F, 0x01, 0x02, 0x80, 0x00, 0x00}), ApplyResult::lp5, {}},
    {"run_code_cut_by_the_body",
     codes({0x00, 0x05, 0x80, 0x00, 0x00}),
     ApplyResult::lp5,
     {{0, Bytes(5, 0x80)}}},
    {"no_end_code", codes({0x02, 1, 2}), ApplyResult::lpa, {}},
    {"too_short_for_an_end_code", codes({0x80, 0x00}), ApplyResult::lpa, {}},
    {"whole_frame", whole(64000, 0x5A), ApplyResult::done, {{0, Bytes(64000, 0x5A)}}},
    {"whole_frame_one_short", whole(63999, 0x5A), ApplyResult::lp9, {}},
    {"unknown_body_type", {0x02, 0x00, 0x80, 0x00, 0x00}, ApplyResult::unsupported_type, {}},
};

INSTANTIATE_TEST_SUITE_P(Codes, ApplyBody, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordHeader, SizeFollowsTheFlagAndTheRoundedExtraLength) {
  const uint8_t plain[4] = {0x42, 0x00, 0x09, 0x00};
  const uint8_t extra3[4] = {0x42, 0x01, 0x03, 0x00};
  const uint8_t extra4[4] = {0x42, 0x01, 0x04, 0x00};
  EXPECT_EQ(formats::record_header_size(plain), 2);
  EXPECT_EQ(formats::record_header_size(extra3), 8);
  EXPECT_EQ(formats::record_header_size(extra4), 8);
}

TEST(InternalCodes, EachFailureHasItsOwnCode) {
  EXPECT_STREQ(formats::internal_code_of(ApplyResult::lp8), "LP8");
  EXPECT_STREQ(formats::internal_code_of(ApplyResult::lp9), "LP9");
  EXPECT_STREQ(formats::internal_code_of(ApplyResult::lpa), "LPA");
  EXPECT_STREQ(formats::internal_code_of(ApplyResult::lpc), "LPC");
  EXPECT_STREQ(formats::internal_code_of(ApplyResult::lp5), "LP5");
  EXPECT_EQ(formats::internal_code_of(ApplyResult::done), nullptr);
}

}  // namespace

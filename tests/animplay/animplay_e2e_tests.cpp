// SPDX-License-Identifier: MIT
// animplay as a person uses it, under the launcher in virtual time: what the display showed at each
// retrace (the frame log), the reports of bad files, the keys and the mouse, options and scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/animplay/player_run.h"

namespace {

using animplay_e2e::Fills;
using animplay_e2e::Shown;
using bh_test::PcRun;
using bh_test::ScratchDir;

std::string as_text(const lpf::Bytes& b) {
  return std::string(b.begin(), b.end());
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The fills shown while the animation played: without the text screens before and after and the
// black screen the mode set leaves.
std::vector<int> played(const std::vector<Shown>& shown, int low = 1, int high = 255) {
  std::vector<int> seq = animplay_e2e::fill_sequence(shown, 0, 255);
  while (!seq.empty() && (seq.front() == -1 || seq.front() == 0)) seq.erase(seq.begin());
  while (!seq.empty() && seq.back() == -1) seq.pop_back();
  for (int& v : seq) {
    if (v != -1 && (v < low || v > high)) v = -2;
  }
  return seq;
}

std::vector<int> repeat(const std::vector<int>& part, int times) {
  std::vector<int> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<int> prefix(const std::vector<int>& seq, std::size_t n) {
  return std::vector<int>(seq.begin(), seq.begin() + static_cast<long>(std::min(n, seq.size())));
}

// ---- Timing: frames only at retraces, at most one a period, at the average rate.

struct RateCase {
  int fps;
  int per_10s;  // frames expected in 10 s of machine time
  int min_gap;  // retraces between two frames, at least
};

class Rates : public ::testing::TestWithParam<RateCase> {};

TEST_P(Rates, FramesFollowTheRateAtRetracesOnly) {
  const RateCase& c = GetParam();
  ScratchDir dir("animplay-rate-" + std::to_string(c.fps));
  Fills f;
  f.frames = 20;
  f.options.frames_per_second = static_cast<uint16_t>(c.fps);
  dir.write("a.anm", as_text(animplay_e2e::fills_file(f)));
  const PcRun run = animplay_e2e::play(dir, "wait:12s Esc", {"-t", "30", "a.anm"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Shown> shown = animplay_e2e::shown_pictures(dir.read("log"));

  // Every picture shown at a retrace is a whole frame of the animation.
  std::vector<Shown> frames;
  uint64_t last = 0;
  for (const Shown& s : shown) {
    const int v = animplay_e2e::fill_of(s.pixels);
    if (v >= 10 && v < 30 && s.pixels != last) frames.push_back(s);
    if (v >= 10) last = s.pixels;
  }
  ASSERT_GT(frames.size(), 10u);
  // (The first frame waits a retrace more, for its palette.)
  for (std::size_t i = 2; i < frames.size(); ++i) {
    ASSERT_GE(frames[i].retrace - frames[i - 1].retrace, static_cast<uint64_t>(c.min_gap)) << "frame " << i;
  }
  const uint64_t t0 = frames[0].ms;
  const auto in_10s =
      std::count_if(frames.begin(), frames.end(), [&](const Shown& s) { return s.ms < t0 + 10000; });
  EXPECT_NEAR(static_cast<double>(in_10s), c.per_10s, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Animplay, Rates,
                         ::testing::Values(RateCase{70, 700, 1}, RateCase{35, 350, 2}, RateCase{100, 700, 1},
                                           RateCase{10, 100, 7}),
                         [](const auto& info) { return std::to_string(info.param.fps) + "fps"; });

// ---- The order of frames: loops, the last delta, pages reloaded.

struct OrderCase {
  const char* name;
  bool has_last_delta, last_delta_valid;
  int records_per_page;
  std::vector<std::string> options;
  std::vector<int> expected;  // the start of the sequence
};

class FrameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FrameOrder, FramesComeInTheOrderOfTheFile) {
  const OrderCase& c = GetParam();
  ScratchDir dir(std::string("animplay-order-") + c.name);
  Fills f;
  f.options.has_last_delta = c.has_last_delta;
  f.options.last_delta_valid = c.last_delta_valid;
  f.options.max_records_per_page = c.records_per_page;
  dir.write("a.anm", as_text(animplay_e2e::fills_file(f)));
  const PcRun run = animplay_e2e::play(dir, "wait:3s Esc", {"-t", "30", "a.anm"}, c.options);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(prefix(played(animplay_e2e::shown_pictures(dir.read("log"))), c.expected.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Animplay, FrameOrder,
    ::testing::Values(
        OrderCase{"no_last_delta", false, false, 256, {}, repeat({10, 11, 12, 13, 14}, 4)},
        OrderCase{
            "valid_last_delta", true, true, 256, {}, {10, 11, 12, 13, 14, 99, 11, 12, 13, 14, 99, 11, 12}},
        OrderCase{"last_delta_not_valid", true, false, 256, {}, repeat({10, 11, 12, 13, 14}, 3)},
        // Five pages and two slots: pages are read again while frames play.
        OrderCase{
            "more_pages_than_slots", false, false, 1, {"--memory=230"}, repeat({10, 11, 12, 13, 14}, 4)},
        OrderCase{"more_pages_than_slots_last_delta",
                  true,
                  true,
                  1,
                  {"--memory=230"},
                  {10, 11, 12, 13, 14, 99, 11, 12, 13, 14, 99, 11}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Animplay, LoopsOneStopsOnTheLastFrame) {
  ScratchDir dir("animplay-once");
  Fills f;
  dir.write("a.anm", as_text(animplay_e2e::fills_file(f)));
  const PcRun run = animplay_e2e::play(dir, "wait:3s Esc", {"a.anm", "-w"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Shown> shown = animplay_e2e::shown_pictures(dir.read("log"));
  EXPECT_EQ(played(shown), (std::vector<int>{10, 11, 12, 13, 14}));
  // The last frame stays until the key: nothing else is shown for those seconds.
  std::vector<Shown> frames;
  for (const Shown& s : shown) {
    if (animplay_e2e::fill_of(s.pixels) >= 10) frames.push_back(s);
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.back().ms, 1000u);
  EXPECT_TRUE(contains(dir.read("log"), "key Esc"));
}

TEST(Animplay, TooLittleMemoryForTwoSlots) {
  ScratchDir dir("animplay-memory");
  dir.write("a.anm", as_text(animplay_e2e::fills_file(Fills{})));
  const PcRun run = animplay_e2e::play(dir, "", {"a.anm"}, {"--memory=180"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(contains(run.out, "Out of Memory")) << run.out;
}

}  // namespace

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
  int per_10s;                            // frames expected in 10 s of machine time
  int min_gap;                            // retraces between two frames, at least
  std::vector<std::string> options = {};  // before the file
  std::string name = "";
};

class Rates : public ::testing::TestWithParam<RateCase> {};

TEST_P(Rates, FramesFollowTheRateAtRetracesOnly) {
  const RateCase& c = GetParam();
  ScratchDir dir("animplay-rate-" + std::to_string(c.fps) + c.name);
  Fills f;
  f.frames = 20;
  f.options.frames_per_second = static_cast<uint16_t>(c.fps);
  dir.write("a.anm", as_text(animplay_e2e::fills_file(f)));

  std::vector<std::string> args = c.options;
  for (const char* w : {"-t", "30", "a.anm"}) args.push_back(w);
  const PcRun run = animplay_e2e::play(dir, "wait:12s Esc", args);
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
  // (The first frame is drawn a retrace before its palette reaches the DAC.)
  for (std::size_t i = 2; i < frames.size(); ++i) {
    ASSERT_GE(frames[i].retrace - frames[i - 1].retrace, static_cast<uint64_t>(c.min_gap)) << "frame " << i;
  }
  // The first frame in its colours (those of every later frame) stays as long as any other.
  const auto coloured = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) {
    return s.pixels == frames[0].pixels && s.dac == frames[2].dac;
  });
  ASSERT_NE(coloured, shown.end());
  const uint64_t first_gap = frames[1].retrace - coloured->retrace;
  EXPECT_GE(first_gap, static_cast<uint64_t>(c.min_gap));
  EXPECT_LE(first_gap, static_cast<uint64_t>(c.min_gap) + 1);
  const uint64_t t0 = coloured->ms;
  const auto in_10s =
      std::count_if(frames.begin(), frames.end(), [&](const Shown& s) { return s.ms < t0 + 10000; });
  EXPECT_NEAR(static_cast<double>(in_10s), c.per_10s, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Animplay, Rates,
                         ::testing::Values(RateCase{70, 700, 1}, RateCase{35, 350, 2}, RateCase{100, 700, 1},
                                           RateCase{10, 100, 7},
                                           // The file says 70; the options say otherwise.
                                           RateCase{70, 350, 2, {"-r", "35"}, "rate_option"},
                                           RateCase{70, 100, 7, {"-dr", "10"}, "default_rate_option"},
                                           RateCase{0, 700, 1, {}, "rate_0_is_70"}),
                         [](const auto& info) {
                           return info.param.name.empty() ? std::to_string(info.param.fps) + "fps"
                                                          : info.param.name;
                         });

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

// ---- Bad files: the header and page-table checks, the internal error codes, the record reports.

lpf::Bytes patched(lpf::Bytes file, std::size_t at, const lpf::Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(at));
  return file;
}

lpf::Bytes cut(lpf::Bytes file, std::size_t length) {
  file.resize(length);
  return file;
}

lpf::Bytes five_fills() {
  return animplay_e2e::fills_file(Fills{});
}

// A file of one page: the first frame whole, then the given records.
lpf::Bytes with_records(std::vector<lpf::Bytes> more) {
  std::vector<lpf::Bytes> records = {
      formats::make_record(formats::whole_frame_body(animplay_e2e::filled(10)))};
  records.insert(records.end(), more.begin(), more.end());
  lpf::FileOptions o;
  return lpf::write_lpf(records, o);
}

lpf::Bytes codes_record(lpf::Bytes codes) {
  codes.insert(codes.begin(), {0x01, 0x00});
  return formats::make_record(codes);
}

struct BadFile {
  const char* name;
  lpf::Bytes file;
  std::string message;  // the line the player ends with
  int exit_code = 0;
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, EndWithTheirReportInTextMode) {
  const BadFile& c = GetParam();
  ScratchDir dir(std::string("animplay-bad-") + c.name);
  dir.write("a.anm", as_text(c.file));
  const PcRun run = animplay_e2e::play(dir, "wait:3s Esc", {"a.anm"});
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_TRUE(contains(run.out, c.message + "\r\n")) << run.out;
  // Back in text mode, and the report is on the screen.
  const std::vector<std::string> events = bh_test::log_events(dir.read("log"));
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(std::find(events.begin(), events.end(), "mode 3") != events.end());
  EXPECT_TRUE(contains(dir.read("end.txt"), c.message.substr(0, 20)));
}

const std::string kInvalid = "Invalid anim file \"c:\\a.anm\"";

INSTANTIATE_TEST_SUITE_P(
    Animplay, BadFiles,
    ::testing::Values(
        BadFile{"identifier", patched(five_fills(), 3, {'X'}), kInvalid},
        BadFile{"max_pages", patched(five_fills(), 4, {0xFF, 0x00}), kInvalid},
        BadFile{"record_count_high", patched(five_fills(), 10, {0x01}), kInvalid},
        BadFile{"records_per_page", patched(five_fills(), 12, {0x01, 0x01}), kInvalid},
        BadFile{"page_table_offset", patched(five_fills(), 14, {0x00, 0x04}), kInvalid},
        BadFile{"content_type", patched(five_fills(), 16, {'A', 'N', 'I', 'X'}), kInvalid},
        BadFile{"width_640", patched(five_fills(), 20, {0x80, 0x02}), kInvalid},
        BadFile{"height", patched(five_fills(), 22, {0xC9, 0x00}), kInvalid},
        BadFile{"pixel_type", patched(five_fills(), 28, {1}), kInvalid},
        BadFile{"compression_2", patched(five_fills(), 29, {2}), kInvalid},
        BadFile{"other_records", patched(five_fills(), 30, {1}), kInvalid},
        BadFile{"bitmap_type", patched(five_fills(), 31, {0}), kInvalid},
        BadFile{"page_of_257_records", patched(five_fills(), lpf::kPageTableAt + 2, {0x01, 0x01}), kInvalid},
        BadFile{"head_cut_short", cut(five_fills(), 1000), "Disk error while reading file \"c:\\a.anm\""},
        BadFile{"page_cut_short", cut(five_fills(), 4000), "Internal player error LP2"},
        BadFile{"no_page_holds_record_0", patched(five_fills(), lpf::kPageTableAt, {0x01}),
                "Internal player error LP6"},
        BadFile{"more_frames_than_records", patched(five_fills(), 64, {8}), "Internal player error LP7"},
        BadFile{"body_of_one_byte", with_records({{0x42, 0x00, 0x01}}), "Internal player error LP8"},
        BadFile{"whole_frame_one_short",
                with_records({formats::make_record(formats::whole_frame_body(lpf::Frame(63999, 3)))}),
                "Internal player error LP9"},
        BadFile{"codes_without_end", with_records({codes_record({0x02, 1, 2})}), "Internal player error LPA"},
        BadFile{"codes_past_the_frame",
                with_records({codes_record({0x80, 0xFF, 0x7F, 0x80, 0xFF, 0x7F, 0x80, 0, 0})}),
                "Internal player error LPC"},
        BadFile{"dump_past_its_body", with_records({codes_record({0x7F, 1, 2, 0x80, 0, 0})}),
                "Internal player error LP5"},
        BadFile{"record_sizes_past_the_page", patched(five_fills(), lpf::kFirstPageAt + 8 + 2, {0xFF, 0xF0}),
                "Internal player error LPB"},
        BadFile{"header_longer_than_record", with_records({{0x42, 0x01, 0x10, 0x00}}),
                "Internal player error LPB"},
        BadFile{"unknown_body_type", with_records({{0x42, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00}}),
                "Unrecognized delta type in file \"c:\\a.anm\""},
        BadFile{"bad_identifier", with_records({{0x43, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00}}),
                "BadB frame:2 id:43 exN:2 recN:7 bodyN:5, addrs:fa10 fa12, rec data:43 1 80", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Animplay, AMissingFileIsNotFound) {
  ScratchDir dir("animplay-missing");
  const PcRun run = animplay_e2e::play(dir, "", {"nope"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(contains(run.out, "Can't find file \"c:\\nope.ANM\"\r\n")) << run.out;
}

TEST(Animplay, NeedsVgaOrMcga) {
  for (const std::string adapter : {"ega", "cga", "hercules", "mcga"}) {
    ScratchDir dir("animplay-adapter-" + adapter);
    dir.write("a.anm", as_text(five_fills()));
    const PcRun run = animplay_e2e::play(dir, "wait:1s Esc", {"a.anm"}, {"--adapter=" + adapter});
    EXPECT_EQ(run.exit_code, 0);
    const bool refused = contains(run.out, "Anim player requires VGA or MCGA color graphics\r\n");
    EXPECT_EQ(refused, adapter != "mcga") << adapter << ": " << run.out;
  }
}

}  // namespace

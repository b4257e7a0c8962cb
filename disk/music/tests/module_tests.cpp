// SPDX-License-Identifier: MIT
// The module writer's layout, and the issue's module as libxmp, an independent player, plays it.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "disk/music/tune.h"
#include "tests/support/run_pc.h"

namespace {

using music::ModCell;
using music::ModPattern;
using music::ModSample;
using music::Module;

uint16_t word_be(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

Module small_module() {
  Module m;
  m.title = "t";
  ModSample wave;
  wave.name = "wave";
  wave.data = {10, -10, 20, -20};
  wave.volume = 50;
  wave.loop_start = 2;
  wave.loop_length = 2;
  ModSample shot;
  shot.name = "shot";
  shot.data = {1, 2};
  m.samples = {wave, shot};
  ModPattern p{};
  p[1][2] = ModCell{17, 0x1AC, 0xC, 0x20};  // a sample number above 15 splits over two nibbles
  m.patterns = {p, ModPattern{}};
  m.order = {1, 0, 1};
  return m;
}

TEST(ModFile, HeadersPatternsAndSamplesWhereTheFormatPutsThem) {
  const std::vector<uint8_t> b = music::write_mod(small_module());
  ASSERT_EQ(b.size(), 1084u + 2 * 1024 + 4 + 2);
  EXPECT_EQ(b[0], 't');
  // Sample 1: length 2 words, volume 50, looping from word 1 for 1 word.
  EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 24), "wave");
  EXPECT_EQ(word_be(b, 42), 2);
  EXPECT_EQ(b[45], 50);
  EXPECT_EQ(word_be(b, 46), 1);
  EXPECT_EQ(word_be(b, 48), 1);
  // Sample 2 plays once (loop length 1 word); slot 31 is empty and also "no loop".
  EXPECT_EQ(word_be(b, 50 + 28), 1);
  EXPECT_EQ(word_be(b, 20 + 30 * 30 + 22), 0);
  EXPECT_EQ(word_be(b, 20 + 30 * 30 + 28), 1);
  EXPECT_EQ(b[950], 3);  // song length
  EXPECT_EQ(b[952], 1);
  EXPECT_EQ(b[953], 0);
  EXPECT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.");
  // Pattern 0 row 1 channel 2: sample 17 at period 1ACh with effect C20.
  const size_t cell = 1084 + (1 * 4 + 2) * 4;
  EXPECT_EQ(b[cell], 0x11);
  EXPECT_EQ(b[cell + 1], 0xAC);
  EXPECT_EQ(b[cell + 2], 0x1C);
  EXPECT_EQ(b[cell + 3], 0x20);
  // Samples after both patterns, as signed bytes.
  EXPECT_EQ(static_cast<int8_t>(b[1084 + 2048 + 1]), -10);
}

TEST(ModFile, ModulesThatDoNotFitAreRefused) {
  const struct {
    const char* what;
    void (*spoil)(Module&);
  } cases[] = {
      {"odd sample length", [](Module& m) { m.samples[0].data.push_back(0); }},
      {"loop past the end", [](Module& m) { m.samples[0].loop_length = 4; }},
      {"order past the patterns", [](Module& m) { m.order.push_back(2); }},
      {"no order", [](Module& m) { m.order.clear(); }},
      {"loud sample", [](Module& m) { m.samples[0].volume = 65; }},
      {"32 samples", [](Module& m) { m.samples.resize(32, m.samples[1]); }},
  };
  for (const auto& c : cases) {
    Module m = small_module();
    c.spoil(m);
    EXPECT_TRUE(music::write_mod(m).empty()) << c.what;
  }
  EXPECT_EQ(music::note_period("C-1"), 856);
  EXPECT_EQ(music::note_period("A-2"), 254);
  EXPECT_EQ(music::note_period("B-3"), 113);
  EXPECT_EQ(music::note_period("C-4"), 0);
}

// The disk's module, loaded by libxmp.
class IssueModule : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(bh_test::disk_dir() + "/savage.mod", std::ios::binary);
    ASSERT_TRUE(in) << "savage.mod is not on the disk";
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes_, music::write_mod(music::compose_module()))
        << "the disk's module is not the composed one";
    context_ = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(context_, bytes_.data(), static_cast<long>(bytes_.size())), 0);
    ASSERT_EQ(xmp_start_player(context_, 44100, 0), 0);
  }
  void TearDown() override {
    if (context_ == nullptr) return;
    xmp_end_player(context_);
    xmp_release_module(context_);
    xmp_free_context(context_);
  }
  std::vector<uint8_t> bytes_;
  xmp_context context_ = nullptr;
};

TEST_F(IssueModule, FourChannelsAMinuteLongAtTheTempoItSets) {
  xmp_module_info info;
  xmp_get_module_info(context_, &info);
  EXPECT_EQ(info.mod->chn, 4);
  int samples = 0;
  for (int i = 0; i < info.mod->smp; ++i) samples += info.mod->xxs[i].len > 0 ? 1 : 0;
  EXPECT_EQ(samples, 6);
  EXPECT_EQ(std::string(info.mod->name), "savage");
  // Eight patterns of 64 rows at 0.12 s a row; the loop goes back to the first verse.
  EXPECT_NEAR(info.seq_data[0].duration, 61440, 200);
  xmp_frame_info frame;
  int16_t buffer[2048];
  xmp_play_buffer(context_, buffer, sizeof buffer, 0);
  xmp_get_frame_info(context_, &frame);
  EXPECT_EQ(frame.speed, 6);
  EXPECT_EQ(frame.bpm, 125);
  // Past the end it starts again at the first verse.
  for (int i = 0; i < 44100 * 66 / 512; ++i) xmp_play_buffer(context_, buffer, sizeof buffer, 0);
  xmp_get_frame_info(context_, &frame);
  EXPECT_GE(frame.loop_count, 1);
  EXPECT_GE(frame.pos, 1);
}

TEST_F(IssueModule, EveryChannelSoundsOverAMinute) {
  for (int channel = 0; channel < 4; ++channel) {
    xmp_restart_module(context_);
    for (int c = 0; c < 4; ++c) xmp_channel_mute(context_, c, c == channel ? 0 : 1);
    int16_t buffer[2048];
    double energy = 0;
    size_t samples = 0;
    for (int i = 0; i < 44100 * 60 / 1024; ++i) {
      xmp_play_buffer(context_, buffer, sizeof buffer, 0);
      for (int16_t s : buffer) energy += static_cast<double>(s) * s;
      samples += std::size(buffer);
    }
    const double rms = std::sqrt(energy / static_cast<double>(samples));
    EXPECT_GT(rms, 300.0) << "channel " << channel << " is (nearly) silent";
    EXPECT_LT(rms, 12000.0) << "channel " << channel << " is too loud";
  }
}

}  // namespace

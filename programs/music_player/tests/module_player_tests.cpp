// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/audio_state.h"
#include "platform/devices/devices_state.h"
#include "platform/machine/machine.h"
#include "programs/music_player/module_player.h"
#include "programs/music_player/tests/square_module.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wait_for.h"

namespace {

using pc::AudioState;
using pc::kAudioChannels;
using pc::kAudioRingFrames;
using sgz33_test::square_wave_module;

int loudest(const std::vector<int16_t>& frames) {
  int most = 0;
  for (int16_t s : frames) most = std::max(most, std::abs(int{s}));
  return most;
}

// Waits (a guard against a hang, not a timing) until the ring holds `frames`.
bool ring_reaches(const AudioState& audio, uint32_t frames) {
  return bh_test::wait_for([&] { return pc::audio_ring_used(audio) >= frames; });
}

class ModulePlayerTest : public bh_test::InProcessMachine {
 protected:
  AudioState& audio() { return devices_state(pc::machine()).audio; }
};

TEST_F(ModulePlayerTest, FillsTheRingWithTheModuleAndKeepsPlayingItWhileRead) {
  audio().sound_available = 1;
  ModulePlayer player;
  ASSERT_TRUE(player.start(square_wave_module()));
  EXPECT_EQ(audio().active.load(), 1);
  ASSERT_TRUE(ring_reaches(audio(), kAudioRingFrames));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(pc::audio_ring_used(audio()), kAudioRingFrames);  // a full ring is not overrun

  // Three seconds read as the front end would: ten times the song, so it must have started again.
  std::vector<int16_t> second(static_cast<size_t>(pc::kAudioRate) * kAudioChannels);
  for (int s = 0; s < 3; ++s) {
    for (uint32_t got = 0; got < static_cast<uint32_t>(pc::kAudioRate);) {
      ASSERT_TRUE(ring_reaches(audio(), 1));
      got += pc::audio_ring_read(audio(), second.data() + static_cast<size_t>(got) * kAudioChannels,
                                 static_cast<uint32_t>(pc::kAudioRate) - got);
    }
    EXPECT_GT(loudest(second), 1000) << "second " << s;
  }

  player.stop();
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(audio().active.load(), 0);
  const uint32_t left = pc::audio_ring_used(audio());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(pc::audio_ring_used(audio()), left);  // nothing is written after the stop
}

TEST_F(ModulePlayerTest, SilentWithoutSoundOrWithoutAModuleItCanPlay) {
  std::vector<uint8_t> cut = square_wave_module();
  cut.resize(600);
  std::vector<uint8_t> not_a_module(4000, 0x41);
  const struct {
    const char* what;
    bool sound;
    std::vector<uint8_t> module;
  } cases[] = {
      {"no sound", false, square_wave_module()},
      {"no module", true, {}},
      {"cut short", true, cut},
      {"not a module", true, not_a_module},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    audio().sound_available = c.sound ? 1 : 0;
    ModulePlayer player;
    EXPECT_FALSE(player.start(c.module));
    EXPECT_FALSE(player.playing());
    player.stop();  // harmless when nothing plays
    EXPECT_EQ(audio().active.load(), 0);
    EXPECT_EQ(audio().write_position.load(), 0u);
  }
}

}  // namespace

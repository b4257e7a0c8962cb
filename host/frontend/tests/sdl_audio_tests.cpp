// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/frontend/sdl_audio.h"
#include "platform/devices/audio_state.h"

namespace pc {
namespace {

constexpr uint32_t kFrames = 64;

std::unique_ptr<AudioState> ring_of(int16_t left, int16_t right, uint32_t frames) {
  auto audio = std::make_unique<AudioState>();
  std::vector<int16_t> samples;
  for (uint32_t i = 0; i < frames; ++i) samples.insert(samples.end(), {left, right});
  audio_ring_write(*audio, samples.data(), frames);
  return audio;
}

TEST(SdlAudio, ThePlayersFramesWithTheBeepAddedOnTop) {
  auto audio = ring_of(1000, -2000, kFrames / 2);  // half a buffer: the rest is silence
  audio->active = 1;
  BeepVoice beep;
  beep.tone = {30000, -30000, 5, 5};
  beep.position = beep.tone.size();
  beep.pending = 2;
  std::vector<int16_t> out(kFrames * kAudioChannels, 7);
  audio_ring_pull(*audio, out.data(), kFrames);
  add_beep(beep, out.data(), kFrames);
  // Two beeps of four frames, then nothing more to sound; loud sums saturate.
  const std::vector<int16_t> tone_heard = {30000, -30000, 5, 5, 30000, -30000, 5, 5};
  for (uint32_t i = 0; i < kFrames; ++i) {
    const int tone = i < tone_heard.size() ? tone_heard[i] : 0;
    const int left = i < kFrames / 2 ? 1000 : 0, right = i < kFrames / 2 ? -2000 : 0;
    EXPECT_EQ(out[2 * i], std::clamp(left + tone, -32768, 32767)) << "frame " << i;
    EXPECT_EQ(out[2 * i + 1], std::clamp(right + tone, -32768, 32767)) << "frame " << i;
  }
  EXPECT_EQ(beep.pending.load(), 0u);
  EXPECT_EQ(audio_ring_used(*audio), 0u);
}

TEST(SdlAudio, WhatNoPlayerIsPlayingIsDroppedUnheard) {
  auto audio = ring_of(1000, 1000, kFrames);
  BeepVoice beep;
  beep.position = 0;
  std::vector<int16_t> out(kFrames * kAudioChannels, 7);
  audio_ring_pull(*audio, out.data(), kFrames);
  add_beep(beep, out.data(), kFrames);
  for (int16_t s : out) ASSERT_EQ(s, 0);
  EXPECT_EQ(audio_ring_used(*audio), 0u);
}

}  // namespace
}  // namespace pc

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/devices/audio_state.h"

namespace pc {
namespace {

// Frame n holds n in its left channel and ~n in its right, so a lost, doubled or swapped frame
// shows as a break in the sequence.
std::vector<int16_t> numbered_frames(uint32_t first, uint32_t count) {
  std::vector<int16_t> frames(static_cast<size_t>(count) * kAudioChannels);
  for (uint32_t i = 0; i < count; ++i) {
    frames[2 * i] = static_cast<int16_t>(first + i);
    frames[2 * i + 1] = static_cast<int16_t>(~(first + i));
  }
  return frames;
}

// Checks `count` frames of `frames` continue the sequence at `next`; returns the frame after.
uint32_t expect_numbered(const std::vector<int16_t>& frames, uint32_t count, uint32_t next) {
  for (uint32_t i = 0; i < count; ++i, ++next) {
    if (frames[2 * i] != static_cast<int16_t>(next) || frames[2 * i + 1] != static_cast<int16_t>(~next)) {
      ADD_FAILURE() << "frame " << next << " reads " << frames[2 * i] << ", " << frames[2 * i + 1];
      return next;
    }
  }
  return next;
}

TEST(AudioRing, FullAndEmpty) {
  auto audio = std::make_unique<AudioState>();
  std::vector<int16_t> out(static_cast<size_t>(kAudioRingFrames) * kAudioChannels);
  EXPECT_EQ(audio_ring_read(*audio, out.data(), 10), 0u);
  EXPECT_EQ(audio_ring_free(*audio), kAudioRingFrames);

  const auto more_than_fits = numbered_frames(0, kAudioRingFrames + 100);
  EXPECT_EQ(audio_ring_write(*audio, more_than_fits.data(), kAudioRingFrames + 100), kAudioRingFrames);
  EXPECT_EQ(audio_ring_used(*audio), kAudioRingFrames);
  EXPECT_EQ(audio_ring_write(*audio, more_than_fits.data(), 1), 0u);

  EXPECT_EQ(audio_ring_read(*audio, out.data(), kAudioRingFrames + 5), kAudioRingFrames);
  expect_numbered(out, kAudioRingFrames, 0);
  EXPECT_EQ(audio_ring_used(*audio), 0u);
  EXPECT_EQ(audio_ring_read(*audio, out.data(), 1), 0u);

  audio_ring_write(*audio, more_than_fits.data(), 300);
  audio_ring_drop(*audio);
  EXPECT_EQ(audio_ring_used(*audio), 0u);
  EXPECT_EQ(audio_ring_read(*audio, out.data(), 1), 0u);
}

// Chunks of awkward sizes, so writes and reads end at every kind of place and wrap the ring many
// times, with positions that also pass the counters' own wrap at 2^32.
TEST(AudioRing, EveryFrameOnceInOrderAcrossTheWrap) {
  const struct {
    uint32_t start, write_chunk, read_chunk;
  } cases[] = {
      {0, 1000, 777},
      {0, kAudioRingFrames - 1, 3},
      {0xFFFFF000u, 4097, 1},
      {0xFFFFFFFFu - kAudioRingFrames / 2, 9999, kAudioRingFrames},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", writes of " << c.write_chunk << ", reads of "
                                    << c.read_chunk);
    auto audio = std::make_unique<AudioState>();
    audio->write_position = c.start;
    audio->read_position = c.start;
    const uint32_t total = 5 * kAudioRingFrames + 123;
    const auto source = numbered_frames(0, total);
    std::vector<int16_t> out(static_cast<size_t>(c.read_chunk) * kAudioChannels);
    uint32_t written = 0, next = 0;
    while (next < total) {
      written += audio_ring_write(*audio, source.data() + static_cast<size_t>(written) * kAudioChannels,
                                  std::min(c.write_chunk, total - written));
      ASSERT_LE(audio_ring_used(*audio), kAudioRingFrames);
      const uint32_t got = audio_ring_read(*audio, out.data(), c.read_chunk);
      ASSERT_LE(next + got, written);
      next = expect_numbered(out, got, next);
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(audio_ring_used(*audio), 0u);
  }
}

// The writer and the reader on their own threads, as the player and the audio callback are.
TEST(AudioRing, OneWriterOneReaderOnTwoThreads) {
  auto audio = std::make_unique<AudioState>();
  const uint32_t total = 200 * kAudioRingFrames;
  std::thread writer([&] {
    constexpr uint32_t kChunk = 1024;
    for (uint32_t sent = 0; sent < total;) {
      const auto frames = numbered_frames(sent, std::min(kChunk, total - sent));
      uint32_t done = 0;
      while (done < frames.size() / kAudioChannels) {
        done += audio_ring_write(*audio, frames.data() + static_cast<size_t>(done) * kAudioChannels,
                                 static_cast<uint32_t>(frames.size() / kAudioChannels) - done);
        std::this_thread::yield();
      }
      sent += done;
    }
  });
  std::vector<int16_t> out(static_cast<size_t>(1000) * kAudioChannels);
  uint32_t received = 0, next = 0;
  while (received < total) {  // after a fault too, so the writer can finish
    const uint32_t got = audio_ring_read(*audio, out.data(), 1000);
    if (!::testing::Test::HasFailure()) next = expect_numbered(out, got, next);
    received += got;
  }
  writer.join();
  EXPECT_EQ(next, total);
}

}  // namespace
}  // namespace pc

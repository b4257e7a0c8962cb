// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>

#include "platform/devices/audio_state.h"
#include "platform/devices/devices_state.h"
#include "platform/machine/host_wait.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace pc {
namespace {

constexpr uint32_t kMask = kAudioRingFrames - 1;

// Copies `count` frames between the ring at frame `position` and `outside`, in up to two runs
// (the second where the ring wraps).
template <typename Copy>
void for_ring_runs(uint32_t position, uint32_t count, Copy copy) {
  const uint32_t start = position & kMask;
  const uint32_t first = std::min(count, kAudioRingFrames - start);
  copy(start, 0u, first);
  if (first < count) copy(0u, first, count - first);
}

}  // namespace

uint32_t audio_ring_used(const AudioState& audio) {
  return audio.write_position.load(std::memory_order_acquire) -
         audio.read_position.load(std::memory_order_acquire);
}

uint32_t audio_ring_free(const AudioState& audio) {
  return kAudioRingFrames - audio_ring_used(audio);
}

uint32_t audio_ring_write(AudioState& audio, const int16_t* frames, uint32_t count) {
  const uint32_t write = audio.write_position.load(std::memory_order_relaxed);
  const uint32_t read = audio.read_position.load(std::memory_order_acquire);
  count = std::min(count, kAudioRingFrames - (write - read));
  for_ring_runs(write, count, [&](uint32_t ring_frame, uint32_t outside_frame, uint32_t n) {
    std::memcpy(&audio.samples[ring_frame * kAudioChannels], &frames[outside_frame * kAudioChannels],
                n * kAudioChannels * sizeof(int16_t));
  });
  audio.write_position.store(write + count, std::memory_order_release);
  return count;
}

uint32_t audio_ring_read(AudioState& audio, int16_t* out, uint32_t count) {
  const uint32_t read = audio.read_position.load(std::memory_order_relaxed);
  const uint32_t write = audio.write_position.load(std::memory_order_acquire);
  count = std::min(count, write - read);
  for_ring_runs(read, count, [&](uint32_t ring_frame, uint32_t outside_frame, uint32_t n) {
    std::memcpy(&out[outside_frame * kAudioChannels], &audio.samples[ring_frame * kAudioChannels],
                n * kAudioChannels * sizeof(int16_t));
  });
  audio.read_position.store(read + count, std::memory_order_release);
  return count;
}

void audio_ring_drop(AudioState& audio) {
  audio.read_position.store(audio.write_position.load(std::memory_order_acquire), std::memory_order_release);
}

bool sound_available() {
  return devices_state(machine()).audio.sound_available.load(std::memory_order_acquire) != 0;
}

void sound_play(bool on) {
  MachineState& m = machine();
  const uint8_t was = devices_state(m).audio.active.exchange(on ? 1 : 0, std::memory_order_acq_rel);
  if (on && was == 0) {
    // A front end asleep until something changes opens its sound device now.
    m.flags.frame_wake.fetch_add(1, std::memory_order_release);
    host_wake_word(m.flags.frame_wake);
  }
}

uint32_t sound_write(const int16_t* frames, uint32_t count) {
  return audio_ring_write(devices_state(machine()).audio, frames, count);
}

static_assert(kSoundRate == kAudioRate);

uint32_t audio_ring_pull(AudioState& audio, int16_t* out, uint32_t frames) {
  uint32_t got = 0;
  if (audio.active.load(std::memory_order_acquire) != 0) {
    got = audio_ring_read(audio, out, frames);
  } else {
    audio_ring_drop(audio);  // what a finished player left is not for later
  }
  std::fill(out + static_cast<size_t>(got) * kAudioChannels,
            out + static_cast<size_t>(frames) * kAudioChannels, int16_t{0});
  return got;
}

}  // namespace pc

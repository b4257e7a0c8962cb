// SPDX-License-Identifier: MIT
// Sound that a program renders for the front end to play: a ring of PCM frames in the shared
// machine. One writer (the program's player thread) and one reader (the front end's audio
// callback), each moving only its own position, so neither ever waits for the other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;             // interleaved left, right; signed 16-bit
inline constexpr uint32_t kAudioRingFrames = 16384;  // about 0.37 s; a power of two, see below
static_assert((kAudioRingFrames & (kAudioRingFrames - 1)) == 0);

struct AudioState {
  std::atomic<uint8_t> sound_available{0};  // the front end has an audio device open
  std::atomic<uint8_t> active{0};           // a writer is playing into the ring
  // Frames written and read so far, counting up and wrapping at 2^32; their difference is what
  // the ring holds, and a position modulo the ring's size is where its next frame goes.
  std::atomic<uint32_t> write_position{0};
  std::atomic<uint32_t> read_position{0};
  int16_t samples[kAudioRingFrames * kAudioChannels];  // no initialiser: see MachineState
};

// Frames the ring holds, and room for more.
uint32_t audio_ring_used(const AudioState& audio);
uint32_t audio_ring_free(const AudioState& audio);
// The writer's side: copies as many of `frames` as fit; returns how many it copied.
uint32_t audio_ring_write(AudioState& audio, const int16_t* frames, uint32_t count);
// The reader's side: takes up to `count` frames into `out`; returns how many it took.
uint32_t audio_ring_read(AudioState& audio, int16_t* out, uint32_t count);
// The reader's side: forgets what the ring holds (nobody is playing, or nobody hears it).
void audio_ring_drop(AudioState& audio);
// The front end's pull: the player's frames while one plays (otherwise the ring is emptied), the
// rest of `out` silence. Returns the frames taken.
uint32_t audio_ring_pull(AudioState& audio, int16_t* out, uint32_t frames);

}  // namespace pc

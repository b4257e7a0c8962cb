// SPDX-License-Identifier: MIT
#include "platform/frontend/sdl_audio.h"

namespace pc {
namespace {

// The BIOS beep: the timer's count 533h (about 896 Hz) on the speaker.
constexpr int kBeepHz = 896;
constexpr int kBeepMs = 150;
constexpr int kGapMs = 60;  // beeps in a row stay apart
constexpr int kMostQueuedBeeps = 3;

}  // namespace

std::vector<int16_t> square_tone(int frequency, int milliseconds, int rate) {
  std::vector<int16_t> samples(static_cast<size_t>(rate) * milliseconds / 1000);
  const int64_t half_period = static_cast<int64_t>(rate);  // in units of 1/(2*frequency) s
  for (size_t i = 0; i < samples.size(); ++i) {
    // Which half of its period sample i falls in: i * 2 * frequency / rate.
    const bool high = (static_cast<int64_t>(i) * 2 * frequency / half_period) % 2 == 0;
    samples[i] = high ? 6000 : -6000;
  }
  return samples;
}

SdlBeeper::SdlBeeper() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = have.freq;
  tone_ = square_tone(kBeepHz, kBeepMs, rate_);
  tone_.resize(tone_.size() + static_cast<size_t>(rate_) * kGapMs / 1000, 0);
  SDL_PauseAudioDevice(device_, 0);
}

SdlBeeper::~SdlBeeper() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlBeeper::beep() {
  if (device_ == 0) return;
  const Uint32 bytes = static_cast<Uint32>(tone_.size() * sizeof(int16_t));
  if (SDL_GetQueuedAudioSize(device_) >= bytes * kMostQueuedBeeps) return;
  SDL_QueueAudio(device_, tone_.data(), bytes);
}

}  // namespace pc

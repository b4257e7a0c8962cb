// SPDX-License-Identifier: MIT
#include "host/frontend/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pc {
namespace {

// The BIOS beep: the timer's count 533h (about 896 Hz) on the speaker.
constexpr int kBeepHz = 896;
constexpr int kBeepMs = 150;
constexpr int kGapMs = 60;  // beeps in a row stay apart
constexpr uint32_t kMostQueuedBeeps = 3;

// Whether the host has anything to play sound on: a sound server's socket, an ALSA card or an OSS
// device. SDL's ALSA back end looks for new cards on a thread that sleeps 100 ms at a time, and
// closing the back end after a failed open waits for that thread: on a host with none of these
// (a server, a virtual display) the window's every start would wait for it. A back end the user
// names in SDL_AUDIODRIVER is always tried.
bool host_has_sound_output() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver != nullptr && *driver != '\0') return true;
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const fs::path dir = runtime;
    if (fs::exists(dir / "pulse" / "native", ec) || fs::exists(dir / "pipewire-0", ec)) return true;
  }
  if (fs::exists("/var/run/pulse/native", ec) || fs::exists("/dev/dsp", ec)) return true;
  for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
    if (entry.path().filename().string().rfind("controlC", 0) == 0) return true;
  }
  return false;
}

// Without a sound device the sound library's back ends (ALSA above all) print a page of their own
// complaints; they go nowhere while the device is opened, and one line of ours says it instead.
// (The open is short; the programs' own messages go to standard error only headless.)
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

int16_t saturate(int32_t sample) {
  return static_cast<int16_t>(std::clamp<int32_t>(sample, -32768, 32767));
}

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

void add_beep(BeepVoice& beep, int16_t* out, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    if (beep.position >= beep.tone.size()) {
      if (beep.pending.load(std::memory_order_acquire) == 0) break;
      beep.pending.fetch_sub(1, std::memory_order_acq_rel);
      beep.position = 0;
    }
    const int16_t tone = beep.tone[beep.position++];
    for (int c = 0; c < host::kAudioChannels; ++c) {
      int16_t& s = out[static_cast<size_t>(i) * host::kAudioChannels + c];
      s = saturate(int32_t{s} + tone);
    }
  }
}

SdlSound::SdlSound() {
  beep_.tone = square_tone(kBeepHz, kBeepMs, host::kAudioRate);
  beep_.tone.resize(beep_.tone.size() + static_cast<size_t>(host::kAudioRate) * kGapMs / 1000, 0);
  beep_.position = beep_.tone.size();
  if (!host_has_sound_output()) {
    std::fprintf(stderr,
                 "pc: no sound device (no sound card or sound server on this host); the programs "
                 "play silently\n");
    return;
  }
  may_open_ = true;
  host::set_sound_available(true);
}

void SdlSound::open_once() {
  if (!may_open_) return;
  may_open_ = false;
  bool opened = false;
  {
    const QuietStandardError quiet;
    opened = open_device();
  }
  if (!opened) {
    host::set_sound_available(false);
    std::fprintf(stderr, "pc: no sound device (%s); the programs play silently\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

void SdlSound::open_if_playing() {
  if (may_open_ && host::sound_playing()) open_once();
}

bool SdlSound::open_device() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = host::kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = host::kAudioChannels;
  want.samples = 1024;
  want.callback = &SdlSound::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device, the ring's frames go in as they are.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

SdlSound::~SdlSound() {
  host::set_sound_available(false);
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::beep() {
  open_once();
  if (device_ == 0) return;
  if (beep_.pending.load(std::memory_order_acquire) >= kMostQueuedBeeps) return;
  beep_.pending.fetch_add(1, std::memory_order_acq_rel);
}

void SdlSound::callback(void* self, Uint8* stream, int length) {
  auto* sound = static_cast<SdlSound*>(self);
  const auto frames =
      static_cast<uint32_t>(static_cast<uint32_t>(length) / (host::kAudioChannels * sizeof(int16_t)));
  auto* out = reinterpret_cast<int16_t*>(stream);
  host::pull_audio(out, frames);
  add_beep(sound->beep_, out, frames);
}

}  // namespace pc

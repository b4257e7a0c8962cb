// SPDX-License-Identifier: MIT
// The speaker's beep in the window's front end: a short square-wave tone through SDL audio.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace pc {

// A square wave of `frequency` Hz lasting `milliseconds`, signed 16-bit mono at `rate`.
std::vector<int16_t> square_tone(int frequency, int milliseconds, int rate);

class SdlBeeper {
 public:
  // Opens an audio device; without one the beeps are silently skipped.
  SdlBeeper();
  ~SdlBeeper();
  SdlBeeper(const SdlBeeper&) = delete;
  SdlBeeper& operator=(const SdlBeeper&) = delete;

  bool has_audio() const { return device_ != 0; }
  // Queues one beep, unless enough beeps are still waiting to be heard.
  void beep();

 private:
  SDL_AudioDeviceID device_ = 0;
  std::vector<int16_t> tone_;
  int rate_ = 0;
};

}  // namespace pc

// SPDX-License-Identifier: MIT
// Sound in the window's front end: the speaker's beep, a short square-wave tone, mixed with what
// a program plays into the machine's sound ring, through one SDL audio device at the ring's format.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace pc {

// A square wave of `frequency` Hz lasting `milliseconds`, signed 16-bit mono at `rate`.
std::vector<int16_t> square_tone(int frequency, int milliseconds, int rate);

// The beeps asked for and the one being heard. `pending` is raised by the front end's thread and
// lowered by the audio callback; `position` belongs to the callback.
struct BeepVoice {
  std::vector<int16_t> tone;  // mono, with the gap that keeps beeps in a row apart
  std::atomic<uint32_t> pending{0};
  size_t position = 0;  // into `tone`; tone.size(): no beep sounding
};

// Adds the beep to both channels of `frames` stereo frames in `out` (the program's sound, pulled
// from the machine).
void add_beep(BeepVoice& beep, int16_t* out, uint32_t frames);

class SdlSound {
 public:
  // Tells the machine it has sound when the host has something to play it on; the audio device
  // is opened when the first sound is made (a beep, or a program playing into the ring), so a
  // window that never sounds never opens one. Without a device, everything is silent.
  SdlSound();
  ~SdlSound();
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Sounds one beep, unless enough beeps are still waiting to be heard.
  void beep();
  // Opens the device once a program plays into the ring (looked at on each turn of the window).
  void open_if_playing();

 private:
  void open_once();
  bool open_device();
  static void callback(void* self, Uint8* stream, int length);

  BeepVoice beep_;
  bool may_open_ = false;  // the host has sound output and no open has been tried yet
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace pc

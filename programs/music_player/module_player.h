// SPDX-License-Identifier: MIT
// The stand-in's music: libxmp renders the module into the machine's sound ring, which the front
// end plays: on a host thread of its own (module_player.cpp), or, in the page, which has no
// threads, from the timer's user tick (int 1Ch) as a DOS player did (module_player_tick.cpp). It is all or
// nothing: when anything is missing (no sound in the machine, a module libxmp cannot load) nothing plays and
// nothing else changes.
#pragma once

#include <xmp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/pc.h"

class ModulePlayer {
 public:
  ModulePlayer() = default;
  ~ModulePlayer() { stop(); }
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // Plays `module` into the machine's sound, looping, until stop(); false (and silent) when the
  // machine has no sound or the module cannot be played.
  bool start(const std::vector<uint8_t>& module);
  // Ends the playing, if any: the ring goes inactive and libxmp lets the module go.
  void stop();
  bool playing() const { return playing_; }

 private:
  static constexpr uint32_t kRenderFrames = 1024;  // one xmp_play_buffer call, about 23 ms

  bool load(const std::vector<uint8_t>& module);  // the module into a started libxmp player
  void unload();
  void render();
  // The tick's share: rendered buffers into the ring while it has room.
  void fill_ring();
  static void on_timer_tick(pc::Registers& regs);

  xmp_context context_ = nullptr;
  bool playing_ = false;
  std::atomic<bool> stopping_{false};
  std::thread renderer_;
  // From the timer tick: the rendered buffer and how much of it the ring has taken.
  std::array<int16_t, kRenderFrames * 2> buffer_{};
  uint32_t buffer_written_ = kRenderFrames;
  pc::InterruptHandler saved_tick_ = nullptr;
};

// SPDX-License-Identifier: MIT
// The stand-in's music: libxmp renders the module on a host thread into the machine's sound ring,
// which the front end plays. It is all or nothing: when anything is missing (no sound in the
// machine, a module libxmp cannot load) nothing plays and nothing else changes.
#pragma once

#include <xmp.h>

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
  bool playing() const { return renderer_.joinable(); }

 private:
  void render();

  xmp_context context_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::thread renderer_;
};

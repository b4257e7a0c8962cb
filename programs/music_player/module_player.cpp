// SPDX-License-Identifier: MIT
#include "programs/music_player/module_player.h"

#include <chrono>

bool ModulePlayer::load(const std::vector<uint8_t>& module) {
  if (!pc::sound_available() || module.empty()) return false;
  context_ = xmp_create_context();
  if (context_ == nullptr) return false;
  if (xmp_load_module_from_memory(context_, module.data(), static_cast<long>(module.size())) != 0) {
    xmp_free_context(context_);
    context_ = nullptr;
    return false;
  }
  if (xmp_start_player(context_, pc::kSoundRate, 0) != 0) {  // 0: signed 16-bit stereo
    xmp_release_module(context_);
    xmp_free_context(context_);
    context_ = nullptr;
    return false;
  }
  return true;
}

void ModulePlayer::unload() {
  xmp_end_player(context_);
  xmp_release_module(context_);
  xmp_free_context(context_);
  context_ = nullptr;
}

#ifndef __EMSCRIPTEN__

namespace {

constexpr auto kFullRingWait = std::chrono::milliseconds(5);  // a small part of the ring's length

}  // namespace

bool ModulePlayer::start(const std::vector<uint8_t>& module) {
  stop();
  if (!load(module)) return false;
  stopping_.store(false);
  pc::sound_play(true);
  renderer_ = std::thread(&ModulePlayer::render, this);
  playing_ = true;
  return true;
}

void ModulePlayer::stop() {
  if (!renderer_.joinable()) return;
  playing_ = false;
  stopping_.store(true);
  renderer_.join();
  pc::sound_play(false);
  unload();
}

// One buffer at a time, each waiting for room in the ring, so no frame is dropped or doubled.
void ModulePlayer::render() {
  constexpr uint32_t kChannels = 2;
  std::array<int16_t, kRenderFrames * kChannels> buffer;
  while (!stopping_.load()) {
    // The last argument 0: the module starts again when it ends.
    if (xmp_play_buffer(context_, buffer.data(), static_cast<int>(sizeof buffer), 0) != 0) return;
    uint32_t written = 0;
    for (;;) {
      written += pc::sound_write(buffer.data() + written * kChannels, kRenderFrames - written);
      if (written == kRenderFrames || stopping_.load()) break;
      std::this_thread::sleep_for(kFullRingWait);
    }
  }
}

#endif

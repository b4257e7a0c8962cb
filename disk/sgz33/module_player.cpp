// SPDX-License-Identifier: MIT
#include "disk/sgz33/module_player.h"

#include <array>
#include <chrono>

namespace {

constexpr uint32_t kRenderFrames = 1024;                      // one xmp_play_buffer call, about 23 ms
constexpr auto kFullRingWait = std::chrono::milliseconds(5);  // a small part of the ring's length

}  // namespace

bool ModulePlayer::start(pc::AudioState& audio, const std::vector<uint8_t>& module) {
  stop();
  if (audio.sound_available.load(std::memory_order_acquire) == 0 || module.empty()) return false;
  context_ = xmp_create_context();
  if (context_ == nullptr) return false;
  if (xmp_load_module_from_memory(context_, module.data(), static_cast<long>(module.size())) != 0) {
    xmp_free_context(context_);
    context_ = nullptr;
    return false;
  }
  if (xmp_start_player(context_, pc::kAudioRate, 0) != 0) {  // 0: signed 16-bit stereo
    xmp_release_module(context_);
    xmp_free_context(context_);
    context_ = nullptr;
    return false;
  }
  audio_ = &audio;
  stopping_.store(false);
  audio.active.store(1, std::memory_order_release);
  renderer_ = std::thread(&ModulePlayer::render, this);
  return true;
}

void ModulePlayer::stop() {
  if (!renderer_.joinable()) return;
  stopping_.store(true);
  renderer_.join();
  audio_->active.store(0, std::memory_order_release);
  xmp_end_player(context_);
  xmp_release_module(context_);
  xmp_free_context(context_);
  context_ = nullptr;
  audio_ = nullptr;
}

// One buffer at a time, each waiting for room in the ring, so no frame is dropped or doubled.
void ModulePlayer::render() {
  std::array<int16_t, kRenderFrames * pc::kAudioChannels> buffer;
  while (!stopping_.load()) {
    // The last argument 0: the module starts again when it ends.
    if (xmp_play_buffer(context_, buffer.data(), static_cast<int>(sizeof buffer), 0) != 0) return;
    uint32_t written = 0;
    for (;;) {
      written += pc::audio_ring_write(*audio_, buffer.data() + written * pc::kAudioChannels,
                                      kRenderFrames - written);
      if (written == kRenderFrames || stopping_.load()) break;
      std::this_thread::sleep_for(kFullRingWait);
    }
  }
}

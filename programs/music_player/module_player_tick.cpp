// SPDX-License-Identifier: MIT
// The music in the page, which has no threads: libxmp renders from the timer's user tick (int 1Ch,
// 18.2 times a second), as a DOS player did, as many buffers as the ring has room for. The tick
// goes on while the program the player started runs; the player's own end puts it back.
#ifdef __EMSCRIPTEN__

#include "programs/music_player/module_player.h"

namespace {

constexpr uint8_t kUserTick = 0x1C;
ModulePlayer* g_playing = nullptr;  // the one player the tick serves

}  // namespace

bool ModulePlayer::start(const std::vector<uint8_t>& module) {
  stop();
  if (g_playing != nullptr || !load(module)) return false;
  buffer_written_ = kRenderFrames;  // nothing rendered yet
  pc::sound_play(true);
  g_playing = this;
  saved_tick_ = pc::getvect(kUserTick);
  pc::setvect(kUserTick, &ModulePlayer::on_timer_tick);
  playing_ = true;
  return true;
}

void ModulePlayer::stop() {
  if (!playing_) return;
  playing_ = false;
  pc::setvect(kUserTick, saved_tick_);
  g_playing = nullptr;
  pc::sound_play(false);
  unload();
}

// Each buffer whole into the ring before the next is rendered, so no frame is dropped or doubled.
void ModulePlayer::fill_ring() {
  constexpr uint32_t kChannels = 2;
  for (;;) {
    if (buffer_written_ == kRenderFrames) {
      // The last argument 0: the module starts again when it ends.
      if (xmp_play_buffer(context_, buffer_.data(), static_cast<int>(sizeof buffer_), 0) != 0) return;
      buffer_written_ = 0;
    }
    const uint32_t n =
        pc::sound_write(buffer_.data() + buffer_written_ * kChannels, kRenderFrames - buffer_written_);
    buffer_written_ += n;
    if (buffer_written_ < kRenderFrames) return;  // the ring is full: the next tick goes on
  }
}

void ModulePlayer::on_timer_tick(pc::Registers& regs) {
  ModulePlayer* player = g_playing;
  if (player != nullptr) {
    player->fill_ring();
    if (player->saved_tick_ != nullptr) player->saved_tick_(regs);
  }
}

#endif

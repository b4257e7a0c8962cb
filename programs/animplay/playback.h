// SPDX-License-Identifier: MIT
// Playing an animation item: the frame shown from the timer routine, the foreground loop that
// loads pages and reads keys, the display-time limit, and the keys and mouse buttons.
#pragma once

#include <cstdint>

#include "platform/key_codes.h"
#include "programs/animplay/records.h"

namespace animplay {

// What the timer routine found wrong with a record, for the foreground to report.
struct FrameError {
  char code[8] = {};  // an internal error code; empty for a bad record identifier
  // For a bad identifier ("BadB frame"):
  uint16_t frame = 0;
  uint8_t identifier = 0;
  uint16_t header_size = 0, record_size = 0, body_size = 0, record_offset = 0, body_offset = 0;
  uint16_t words[3] = {};
};

struct Playback {
  volatile uint16_t frame = 1;
  volatile int16_t loops_left = 0;
  volatile int16_t frame_page = 0;
  volatile bool unsupported_type = false;
  volatile bool frame_error = false;
  FrameError error;
  const PlayItem* item = nullptr;  // the item being played
};

struct DisplayTime {
  bool time_limit_on = false;
  uint16_t start_tick = 0, end_tick = 0;
};

struct KeyState {
  bool quit = false;
  bool jump = false;
  bool mouse_present = false;
};

// Key codes that Wait key returns.
inline constexpr int kEscKey = pc::kEsc;
inline constexpr int kSpaceKey = pc::kSpace;
inline constexpr int kHomeKey = pc::extended_key_word(pc::kScanHome);
inline constexpr int kUpKey = pc::extended_key_word(pc::kScanUp);
inline constexpr int kLeftKey = pc::extended_key_word(pc::kScanLeft);
inline constexpr int kRightKey = pc::extended_key_word(pc::kScanRight);
inline constexpr int kCtrlHomeKey = pc::extended_key_word(pc::kScanCtrlHome);
inline constexpr int kTimeRunOut = -1;

void show_next_frame();
void play_animation(PlayItem& item);
void play_once(int16_t loops);
// The pages read before playback starts: as many as there are slots with the preload flag, else one.
void load_first_pages();

void set_display_time(uint16_t seconds);
bool display_time_run_out();
// The key and mouse handler: 0 when nothing happened, -1 when the display time has run out, else
// the key code handled.
int wait_key(bool wait);
void reset_mouse();
uint16_t bios_tick_low();

}  // namespace animplay

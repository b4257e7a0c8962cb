// SPDX-License-Identifier: MIT
// The player's display: the adapter check, the 320x200 256-colour mode, the two bitmap
// descriptors, palettes for the DAC, and colour cycling.
#pragma once

#include <cstdint>

#include "programs/animplay/records.h"

namespace animplay {

struct DisplayState {
  uint8_t saved_mode = 3;
  uint8_t saved_equipment = 0;
  bool saved = false;
  bool in_graphics = false;
};

struct CycleState {
  CycleRange ranges[kCycleRanges] = {};
  uint8_t working[256][3] = {};  // red, green, blue, already in DAC form
  volatile bool cycling_on = false;
  bool cycling_own_timer = false;
  pc::InterruptHandler previous_vector = nullptr;
};

inline constexpr uint16_t kScreenSegment = 0xA000;

// Ends the program with its message when neither VGA nor MCGA is found.
void check_adapter();
// Adapter class from the display-combination answer: whether the player can run.
bool display_code_supported(uint8_t al, uint8_t bl);
void save_display_state();
void enter_graphics();
void leave_graphics();
// The two descriptors: the screen, and the off-screen one in the first page slot.
void set_up_bitmaps(uint16_t offscreen_segment);

void send_palette(const uint8_t* entries);
void send_black_palette();

bool cycling_wanted(const PlayItem& item);
void start_cycling(bool own_timer_routine);
void stop_cycling();
// One step of every range; waits for the retrace unless playback's timer is running.
void cycling_step();

}  // namespace animplay

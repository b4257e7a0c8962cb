// SPDX-License-Identifier: MIT
// The playback timer: channel 0 reprogrammed twice per retrace period so that frames are applied
// in step with the display, with the BIOS handler still called at its usual average rate.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace animplay {

inline constexpr uint32_t kTimerHz = 1193182;

struct PlayTimer {
  uint16_t retrace_period = 17045;  // timer clocks per retrace period
  uint16_t first_part = 11718;      // retrace_period x 11 / 16
  volatile int16_t frame_countdown = 0;
  uint16_t retrace_units = 357;  // 1/25000 s in a retrace period
  uint16_t frame_reload = 357;
  volatile bool second_part_next = false;  // the phase: which interrupt of a period comes next
  volatile bool busy = false;
  volatile bool free_running = false;
  volatile uint16_t pending_ticks = 2;
  uint16_t clock_accumulator = 0;
  pc::InterruptHandler previous_handler = nullptr;
  volatile bool playing = false;
  volatile bool palette_sent = false;
};

void measure_retrace();
// frame_reload for a rate; 0 means 70 frames a second.
uint16_t frame_reload_of(uint16_t frames_per_second);
void set_frame_rate(uint16_t frames_per_second);
void start_timer();
void stop_timer();
void play_timer_interrupt(pc::Registers& regs);
// Channel 0 in mode 3 with a count (0 stands for 65536).
void program_timer(uint16_t count);

}  // namespace animplay

// SPDX-License-Identifier: MIT
// PlayTimer: the first interrupt of a retrace period waits for the retrace and sets the timer to
// come back 11/16 of a period later; the second counts down to the next frame and applies it, then
// sets the timer to come back just before the next retrace. When no frame is due the timer runs
// freely at about the retrace rate. The BIOS handler is called once per 65536 timer clocks.
#include "programs/animplay/play_timer.h"

#include "programs/animplay/display.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/player_run.h"

namespace animplay {

namespace {

constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

bool in_retrace() {
  return (pc::inportb(kInputStatus) & kRetraceBit) != 0;
}

void acknowledge() {
  pc::outportb(0x20, 0x20);
}

// Calls the previous handler for every 65536 clocks that have passed; it acknowledges itself.
void chain(pc::Registers& regs) {
  PlayTimer& timer = player().timer;
  while (timer.pending_ticks != 0) {
    timer.pending_ticks = static_cast<uint16_t>(timer.pending_ticks - 1);
    const uint32_t sum = static_cast<uint32_t>(timer.clock_accumulator) + timer.retrace_period;
    timer.clock_accumulator = static_cast<uint16_t>(sum);
    if (sum > 0xFFFF) {
      timer.previous_handler(regs);
      cycling_step();
      return;
    }
  }
  acknowledge();
}

}  // namespace

void program_timer(uint16_t count) {
  pc::outportb(0x43, 0x36);
  pc::outportb(0x40, static_cast<uint8_t>(count & 0xFF));
  pc::outportb(0x40, static_cast<uint8_t>(count >> 8));
}

void measure_retrace() {
  PlayTimer& timer = player().timer;
  pc::disable();
  while (in_retrace()) {
  }
  while (!in_retrace()) {
  }
  program_timer(0);
  while (in_retrace()) {
  }
  while (!in_retrace()) {
  }
  pc::outportb(0x43, 0x00);
  const uint8_t low = pc::inportb(0x40);
  const uint8_t high = pc::inportb(0x40);
  const uint16_t count = static_cast<uint16_t>(low | high << 8);
  timer.retrace_period = static_cast<uint16_t>(static_cast<uint16_t>(65536 - count) / 2);
  timer.first_part = static_cast<uint16_t>(static_cast<uint32_t>(timer.retrace_period) * 11 / 16);
  program_timer(0xFFFF);
  pc::enable();
}

uint16_t frame_reload_of(uint16_t frames_per_second) {
  const uint32_t fps = frames_per_second == 0 ? 70 : frames_per_second;
  return static_cast<uint16_t>((25000 + fps / 2) / fps);
}

void set_frame_rate(uint16_t frames_per_second) {
  PlayTimer& timer = player().timer;
  timer.frame_reload = frame_reload_of(frames_per_second);
}

void start_timer() {
  Playback& playback = player().playback;
  PlayTimer& timer = player().timer;
  if (timer.playing) return;
  stop_cycling();
  if (playback.item != nullptr && cycling_wanted(*playback.item)) start_cycling(false);
  pc::disable();
  timer.previous_handler = pc::getvect(8);
  pc::setvect(8, play_timer_interrupt);
  timer.frame_countdown = static_cast<int16_t>(timer.frame_reload);
  timer.second_part_next = false;
  timer.playing = true;
  pc::enable();
}

void stop_timer() {
  PlayTimer& timer = player().timer;
  if (!timer.playing) return;
  pc::disable();
  pc::setvect(8, timer.previous_handler);
  program_timer(0xFFFF);
  timer.playing = false;
  timer.palette_sent = false;
  pc::enable();
}

void play_timer_interrupt(pc::Registers& regs) {
  Playback& playback = player().playback;
  PlayTimer& timer = player().timer;
  const bool second_part = timer.second_part_next;
  timer.second_part_next = !second_part;
  if (!second_part) {
    timer.free_running = false;
    while (!in_retrace()) {
    }
    program_timer(timer.first_part);
    // One retrace period has passed since the last first part.
    timer.pending_ticks = static_cast<uint16_t>(timer.pending_ticks + 1);
    chain(regs);
    return;
  }
  const int16_t left = static_cast<int16_t>(timer.frame_countdown - timer.retrace_units);
  timer.frame_countdown = left;
  const bool was_busy = timer.busy;
  timer.busy = true;
  if (left > 0 || was_busy) {
    if (!was_busy) timer.busy = false;
    timer.second_part_next = true;
    if (!timer.free_running) {
      timer.free_running = true;
      program_timer(static_cast<uint16_t>(timer.retrace_period - 10));
    }
    timer.pending_ticks = static_cast<uint16_t>(timer.pending_ticks + 1);
    if (timer.pending_ticks < 4) {
      acknowledge();
    } else {
      chain(regs);
    }
    return;
  }
  // This period has been counted already: taking retrace_units off again here would show every
  // rate below 70 too fast (35 frames a second at 70).
  int16_t next = static_cast<int16_t>(timer.frame_countdown + timer.frame_reload);
  if (next < 0) next = 0;
  timer.frame_countdown = next;
  program_timer(static_cast<uint16_t>(timer.retrace_period - timer.first_part - 800));
  acknowledge();
  pc::enable();
  if (!playback.unsupported_type && !playback.frame_error) show_next_frame();
  timer.busy = false;
}

}  // namespace animplay

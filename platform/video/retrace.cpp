// SPDX-License-Identifier: MIT
#include "platform/video/retrace.h"

#include "platform/machine/clock.h"
#include "platform/machine/idle.h"
#include "platform/machine/machine.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

constexpr unsigned kRetraceLines = 2;

using u128 = unsigned __int128;

// A rate of up to 655.35 Hz times a clock below this (about 3.7 years) fits in 64 bits: the
// division by a constant is then a multiply; beyond it the sums go in 128 bits.
constexpr uint64_t kShortClock = uint64_t{1} << 47;

uint64_t frame_of(const VideoState& v, uint64_t clock) {
  const uint64_t rate = v.refresh_centihz ? v.refresh_centihz : 7000;
  if (clock < kShortClock) return ((clock + 1) * rate - 1) / (kPitHz * 100);
  return static_cast<uint64_t>(((u128{clock} + 1) * rate - 1) / (u128{kPitHz} * 100));
}

struct Frame {
  uint64_t start, retrace_end, active_start, active_end, next;
};

Frame frame_at(const VideoState& v, uint64_t clock) {
  const uint64_t n = frame_of(v, clock);
  Frame f;
  f.start = frame_start(v, n);
  f.next = frame_start(v, n + 1);
  const uint64_t length = f.next - f.start;
  const unsigned total = v.total_lines ? v.total_lines : 449;
  const unsigned active = v.active_lines < total ? v.active_lines : total - kRetraceLines - 1;
  const unsigned blank = total - active;
  const unsigned back = blank - blank / 4 - kRetraceLines;
  const auto at_line = [&](unsigned line) { return f.start + length * line / total; };
  f.retrace_end = at_line(kRetraceLines);
  f.active_start = at_line(kRetraceLines + back);
  f.active_end = at_line(kRetraceLines + back + active);
  return f;
}

}  // namespace

uint64_t frame_start(const VideoState& v, uint64_t n) {
  const uint64_t rate = v.refresh_centihz ? v.refresh_centihz : 7000;
  if (n < (uint64_t{1} << 32)) return n * (kPitHz * 100) / rate;
  return static_cast<uint64_t>(u128{n} * kPitHz * 100 / rate);
}

uint64_t frame_index_at(const VideoState& v, uint64_t clock) {
  return frame_of(v, clock);
}

uint8_t status_at(const VideoState& v, uint64_t clock) {
  const Frame f = frame_at(v, clock);
  uint8_t bits = 0;
  if (clock < f.retrace_end) bits |= kStatusRetrace;
  if (clock < f.active_start || clock >= f.active_end) bits |= kStatusDisplayOff;
  return bits;
}

uint64_t next_status_change(const VideoState& v, uint64_t clock) {
  const Frame f = frame_at(v, clock);
  for (uint64_t edge : {f.retrace_end, f.active_start, f.active_end}) {
    if (edge > clock) return edge;
  }
  return f.next;
}

uint8_t read_input_status(VideoState& v) {
  MachineState& m = machine();
  clock_poll_quantum();
  uint64_t now = clock_now();
  uint8_t value = status_at(v, now);
  // Nothing but this port read since the last one, and the same answer: the program is waiting
  // for a change, so let time pass to it.
  if (m.idle.activity - v.status_activity <= 1 && value == v.status_last) {
    // Asleep up to the change on either clock: polling the last stretch would read the host's
    // clock thousands of times a second for an edge that the answer below places exactly anyway.
    const uint64_t edge = next_status_change(v, now);
    wait_until(edge);
    now = clock_now();
    // A sleep that overshot the change answers with the state the change brought: a program that
    // had polled all along would have seen it first (a retrace lasts only 64 us).
    value = status_at(v, now >= edge ? edge : now);
  }
  v.status_activity = m.idle.activity;
  v.status_last = value;
  return value;
}

}  // namespace pc

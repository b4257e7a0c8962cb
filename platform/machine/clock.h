// SPDX-License-Identifier: MIT
// The machine clock in PIT input clocks, shared by all processes: host time in real mode, or time
// that passes only when the machine says so in virtual mode.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine/machine.h"

namespace pc {

inline constexpr uint64_t kPitHz = 1193182;
inline constexpr uint64_t kNever = UINT64_MAX;

// The longest wait or time limit a machine takes (about 122,000 years): whatever time has passed,
// the clock plus such a span still fits.
inline constexpr uint64_t kLongestClocks = uint64_t{1} << 62;
// Seconds as clocks; nothing for a value that is negative, not a number or beyond kLongestClocks.
std::optional<uint64_t> clocks_from_seconds(double seconds);

// What every poll of time-dependent state adds in virtual mode, so busy loops make progress.
inline constexpr uint64_t kPollQuantum = 12;  // about 10 microseconds

// Real-mode clock: the host's monotonic time since the machine's clock 0.
uint64_t real_clock_now(const MachineState& m);

inline uint64_t clock_now() {
  const MachineState& m = machine();
  if (m.clock.mode == ClockMode::virtual_time) return m.clock.virtual_now.load(std::memory_order_relaxed);
  return real_clock_now(m);
}
bool clock_is_virtual();
constexpr uint64_t clocks_from_ms(double ms) {
  return static_cast<uint64_t>(ms * kPitHz / 1000.0 + 0.5);
}
constexpr uint64_t clocks_from_us(double us) {
  return static_cast<uint64_t>(us * kPitHz / 1e6 + 0.5);
}
constexpr uint64_t ms_from_clocks(uint64_t clocks) {
  return clocks * 1000 / kPitHz;
}

// Virtual mode: moves time forward (never back). Real mode: does nothing.
void clock_advance_to(uint64_t target);
void clock_poll_quantum();

}  // namespace pc

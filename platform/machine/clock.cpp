// SPDX-License-Identifier: MIT
#include "platform/machine/clock.h"

#include <ctime>

#include "platform/machine/machine.h"

namespace pc {

uint64_t real_clock_now(const MachineState& m) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const int64_t ns = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec - m.clock.real_base_ns;
  if (ns <= 0) return 0;
  // Nanoseconds times kPitHz / 10^9 as a 64-bit binary fraction: one 128-bit multiply rather than
  // a division, for sessions of any length (off by at most one clock from the exact quotient).
  constexpr auto kClocksPerNs =
      static_cast<uint64_t>((static_cast<unsigned __int128>(kPitHz) << 64) / 1000000000u);
  return static_cast<uint64_t>((static_cast<unsigned __int128>(ns) * kClocksPerNs) >> 64);
}

std::optional<uint64_t> clocks_from_seconds(double seconds) {
  // Compared as doubles before any conversion: a double beyond the integer's range has no integer.
  const double clocks = seconds * static_cast<double>(kPitHz);
  if (!(clocks >= 0) || !(clocks < static_cast<double>(kLongestClocks))) return std::nullopt;
  return static_cast<uint64_t>(clocks + 0.5);
}

bool clock_is_virtual() {
  return machine().clock.mode == ClockMode::virtual_time;
}

void clock_advance_to(uint64_t target) {
  MachineState& m = machine();
  if (m.clock.mode != ClockMode::virtual_time) return;
  uint64_t now = m.clock.virtual_now.load(std::memory_order_relaxed);
  while (now < target && !m.clock.virtual_now.compare_exchange_weak(now, target)) {
  }
}

void clock_poll_quantum() {
  MachineState& m = machine();
  if (m.clock.mode == ClockMode::virtual_time) m.clock.virtual_now.fetch_add(kPollQuantum);
}

}  // namespace pc

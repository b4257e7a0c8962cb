// SPDX-License-Identifier: MIT
// Waiting in virtual time: a machine-hour of a program's delay, with only the BIOS counting the
// timer's ticks (the clock jumps) and with a program's own tick hook (every tick is delivered); and
// a machine-hour of a fresh program waiting for the key tape's key, beside one that reads the time
// of day between its polls (every tick is delivered to it).
#include <benchmark/benchmark.h>

#include "platform/headless.h"
#include "platform/machine/clock.h"
#include "platform/machine/idle.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/tape/tape.h"

namespace {

void count_tick(pc::Registers&) {}

void BM_MachineHourOfWaiting(benchmark::State& state) {
  const bool hooked = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();  // making the machine is not the wait
    pc::MachineOptions options = pc::headless_options();
    if (pc::make_headless_machine(options)) return state.SkipWithError("no machine");
    if (hooked) pc::setvect(0x1C, count_tick);
    state.ResumeTiming();
    pc::machine_delay(3600 * pc::kPitHz);
    if (pc::clock_now() < 3600 * pc::kPitHz) state.SkipWithError("the hour did not pass");
    state.PauseTiming();
    pc::release_machine();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MachineHourOfWaiting)
    ->ArgName("tick_hook")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The program's first key poll comes at clock 0 of a fresh machine, as a program's does that polls
// at once: only a program that has read the time may keep the ticks from being jumped over.
void BM_MachineHourOfKeyPolls(benchmark::State& state) {
  const bool reads_time = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (pc::make_headless_machine()) return state.SkipWithError("no machine");
    if (pc::load_tape(pc::machine(), "wait:3600s x", "/").has_value()) return state.SkipWithError("no tape");
    state.ResumeTiming();
    for (;;) {
      pc::Registers r;
      if (reads_time) {
        r.set_ah(0x00);
        pc::int86(0x1A, r);
      }
      r.set_ah(0x01);
      pc::int86(0x16, r);
      if (!r.zero()) break;
    }
    if (pc::clock_now() < 3600 * pc::kPitHz) state.SkipWithError("the hour did not pass");
    state.PauseTiming();
    pc::release_machine();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MachineHourOfKeyPolls)
    ->ArgName("reads_time")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

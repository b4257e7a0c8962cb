// SPDX-License-Identifier: MIT
// Waiting in virtual time: a machine-hour of a program's delay, with only the BIOS counting the
// timer's ticks (the clock jumps) and with a program's own tick hook (every tick is delivered).
#include <benchmark/benchmark.h>

#include "platform/headless.h"
#include "platform/machine/clock.h"
#include "platform/machine/connect.h"
#include "platform/machine/idle.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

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

}  // namespace

// SPDX-License-Identifier: MIT
// The device calls that programs make in their tightest loops: a key poll that finds a key, a
// latched timer read (the retrace measurement), a front-end key push, and the timer interrupt.
#include <benchmark/benchmark.h>

#include "platform/devices/devices_internal.h"
#include "platform/devices/keys.h"
#include "platform/headless.h"
#include "platform/machine/clock.h"
#include "platform/machine/idle.h"
#include "platform/machine/machine.h"

namespace {

struct Machine {
  Machine() {
    pc::MachineOptions options = pc::headless_options();
    ok = !pc::make_headless_machine(options).has_value();
  }
  ~Machine() { pc::release_machine(); }
  bool ok = false;
};

void BM_KeyStatusWithKeyWaiting(benchmark::State& state) {
  Machine machine;
  pc::keyboard_push(0x1C0D);
  for (auto _ : state) {
    pc::Registers r;
    r.set_ah(0x01);
    pc::int86(0x16, r);
    benchmark::DoNotOptimize(r.ax);
  }
}
BENCHMARK(BM_KeyStatusWithKeyWaiting);

void BM_LatchedTimerRead(benchmark::State& state) {
  Machine machine;
  for (auto _ : state) {
    pc::outportb(0x43, 0x00);
    const uint8_t low = pc::inportb(0x40);
    benchmark::DoNotOptimize(low | pc::inportb(0x40) << 8);
  }
}
BENCHMARK(BM_LatchedTimerRead);

void BM_KeyPushAndTake(benchmark::State& state) {
  Machine machine;
  pc::MachineState& m = pc::machine();
  for (auto _ : state) {
    pc::keyboard_push(0x2348);
    benchmark::DoNotOptimize(pc::keyboard_buffer_take(m));
  }
}
BENCHMARK(BM_KeyPushAndTake);

// One second of machine time with the BIOS timer interrupt running: 18 ticks.
void BM_SecondOfTimerTicks(benchmark::State& state) {
  Machine machine;
  for (auto _ : state) pc::machine_delay(pc::kPitHz);
}
BENCHMARK(BM_SecondOfTimerTicks);

}  // namespace

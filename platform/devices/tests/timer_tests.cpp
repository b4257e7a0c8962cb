// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"
#include "platform/devices/tests/device_machine.h"
#include "platform/headless.h"
#include "platform/machine/clock.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "tests/support/wait_for.h"

namespace pc {
namespace {

// The timer and interrupt controller on a state of their own, at times the test chooses.
class TimerChips : public ::testing::Test {
 protected:
  void SetUp() override { reset_pit(make_layer_state<DevicesState>(m->devices)); }

  void program(uint8_t control, uint16_t count, uint64_t at) {
    pit_write(*m, 0x43, control, at);
    const uint8_t access = (control >> 4) & 3;
    if (access != 2) pit_write(*m, 0x40, static_cast<uint8_t>(count & 0xFF), at);
    if (access != 1) pit_write(*m, 0x40, static_cast<uint8_t>(count >> 8), at);
  }
  uint16_t latch_and_read(uint64_t at) {
    pit_write(*m, 0x43, 0x00, at);
    const uint8_t low = pit_read(*m, 0x40, at + 5);
    return static_cast<uint16_t>(low | pit_read(*m, 0x40, at + 9) << 8);
  }
  uint16_t count(uint64_t at) const { return pit_count_at(devices_state(*m).pit[0], at); }

  std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
};

TEST_F(TimerChips, SquareWaveCountsDownByTwoTwicePerPeriod) {
  program(0x36, 1000, 5000);
  const std::pair<uint64_t, uint16_t> expected[] = {
      {0, 1000}, {1, 998}, {250, 500}, {499, 2}, {500, 1000}, {501, 998}, {999, 2}, {1000, 1000}, {2001, 998},
  };
  for (const auto& [after, value] : expected) EXPECT_EQ(count(5000 + after), value) << after;
}

TEST_F(TimerChips, RateGeneratorCountsDownByOne) {
  program(0x34, 1000, 7);
  const std::pair<uint64_t, uint16_t> expected[] = {{0, 1000}, {1, 999}, {999, 1}, {1000, 1000}, {1500, 500}};
  for (const auto& [after, value] : expected) EXPECT_EQ(count(7 + after), value) << after;
}

// The animation player measures the retrace period this way: mode 3, count 0, latch one period later.
TEST_F(TimerChips, LatchedCountMeasuresAnInterval) {
  program(0x36, 0, 100000);
  const uint16_t value = latch_and_read(100000 + 17045);
  EXPECT_EQ(((65536 - value) % 65536) / 2, 17045);
}

TEST_F(TimerChips, LatchHoldsUntilBothBytesAreRead) {
  program(0x34, 0x4000, 0);
  pit_write(*m, 0x43, 0x00, 0x0123);
  pit_write(*m, 0x43, 0x00, 0x0456);  // a second latch before reading changes nothing
  EXPECT_EQ(pit_read(*m, 0x40, 0x1000), (0x4000 - 0x123) & 0xFF);
  EXPECT_EQ(pit_read(*m, 0x40, 0x2000), (0x4000 - 0x123) >> 8);
  // Unlatched reads follow the clock again, low byte then high byte.
  EXPECT_EQ(pit_read(*m, 0x40, 0x0200), 0x00);
  EXPECT_EQ(pit_read(*m, 0x40, 0x0200), 0x3E);
}

TEST_F(TimerChips, SingleByteAccessModes) {
  program(0x14, 0x80, 0);  // low byte only, mode 2
  EXPECT_EQ(devices_state(*m).pit[0].reload, 0x80u);
  EXPECT_EQ(pit_read(*m, 0x40, 0x10), 0x70);
  EXPECT_EQ(pit_read(*m, 0x40, 0x10), 0x70);  // no high byte follows
  program(0x24, 0x1200, 0);                   // high byte only
  EXPECT_EQ(devices_state(*m).pit[0].reload, 0x1200u);
  EXPECT_EQ(pit_read(*m, 0x40, 0x100), 0x11);
}

TEST_F(TimerChips, ReadBackLatchesStatusThenCount) {
  program(0x36, 1000, 0);
  pit_write(*m, 0x43, 0xC2, 100);  // count and status of counter 0
  const uint8_t status = pit_read(*m, 0x40, 200);
  EXPECT_EQ(status & 0x3F, 0x36);  // low/high access, mode 3, binary
  EXPECT_EQ(status & 0x80, 0x80);  // output high in the first half
  EXPECT_EQ(status & 0x40, 0);     // a count is loaded
  EXPECT_EQ(pit_read(*m, 0x40, 300), 800 & 0xFF);
  EXPECT_EQ(pit_read(*m, 0x40, 300), 800 >> 8);
}

TEST_F(TimerChips, IrqAtEachPeriodBoundaryOnlyAfterEndOfInterrupt) {
  DevicesState& d = devices_state(*m);
  program(0x34, 1000, 0);
  EXPECT_EQ(pit_next_boundary(d), 1000u);
  pit_raise_due(d, 999);
  EXPECT_EQ(pic_acknowledge(d.pic), -1);
  pit_raise_due(d, 1000);
  EXPECT_EQ(pic_acknowledge(d.pic), 0);
  EXPECT_EQ(pic_acknowledge(d.pic), -1);  // taken: in service
  EXPECT_EQ(pit_next_boundary(d), 2000u);

  pit_raise_due(d, 3500);                 // two more periods while in service...
  EXPECT_EQ(pic_acknowledge(d.pic), -1);  // ...are held until the handler's EOI
  pic_write(d.pic, 0x20, 0x20);
  EXPECT_EQ(pic_acknowledge(d.pic), 0);  // one request for both
  pic_write(d.pic, 0x20, 0x20);
  EXPECT_EQ(pic_acknowledge(d.pic), -1);
  EXPECT_EQ(pit_next_boundary(d), 4000u);
}

TEST_F(TimerChips, ReprogrammingRestartsThePeriod) {
  DevicesState& d = devices_state(*m);
  program(0x36, 1000, 0);
  program(0x36, 3000, 1500);
  EXPECT_EQ(pit_next_boundary(d), 4500u);
  pit_raise_due(d, 4499);
  EXPECT_EQ(pic_acknowledge(d.pic), -1);
  pit_raise_due(d, 4500);
  EXPECT_EQ(pic_acknowledge(d.pic), 0);
  // A control word alone stops the counter until its count is written.
  pit_write(*m, 0x43, 0x36, 5000);
  EXPECT_EQ(pit_next_boundary(d), kNever);
}

TEST_F(TimerChips, MaskedRequestWaitsForUnmasking) {
  DevicesState& d = devices_state(*m);
  program(0x34, 1000, 0);
  pic_write(d.pic, 0x21, 0x01);
  EXPECT_EQ(pit_next_boundary(d), kNever);  // nothing to wake for
  pit_raise_due(d, 1200);
  EXPECT_EQ(pic_acknowledge(d.pic), -1);
  pic_write(d.pic, 0x0A, 0x0A);  // OCW3 would go to port 20h; here the IRR is plain to see
  EXPECT_EQ(pic_read(d.pic, 0x20) & 0x01, 0x01);
  pic_write(d.pic, 0x21, 0x00);
  EXPECT_EQ(pic_acknowledge(d.pic), 0);
  pic_write(d.pic, 0x20, 0x60);  // specific EOI of IRQ 0
  EXPECT_EQ(d.pic.isr, 0);
}

TEST_F(TimerChips, OneShotRaisesOnce) {
  DevicesState& d = devices_state(*m);
  program(0x30, 500, 100);  // mode 0
  EXPECT_EQ(count(400), 200);
  EXPECT_EQ(count(700), 0xFFFF - 99);  // past the terminal count it wraps and goes on
  pit_raise_due(d, 600);
  EXPECT_EQ(pic_acknowledge(d.pic), 0);
  pic_write(d.pic, 0x20, 0x20);
  pit_raise_due(d, 100000);
  EXPECT_EQ(pic_acknowledge(d.pic), -1);
  EXPECT_EQ(pit_next_boundary(d), kNever);
}

using BiosClockTest = DeviceMachineTest;

uint32_t tick_count() {
  uint32_t ticks;
  std::memcpy(&ticks, &machine().memory[0x46C], 4);
  return ticks;
}

Registers read_clock() {
  Registers r;
  r.set_ah(0x00);
  int86(0x1A, r);
  return r;
}

TEST_F(BiosClockTest, TickCountRunsAtEighteenPointTwoHertz) {
  machine_delay(kPitHz);  // one second: the 65536-clock periods end 18 times
  EXPECT_EQ(tick_count(), 18u);
  machine_delay(kPitHz * 9);
  EXPECT_EQ(tick_count(), 182u);
  const Registers r = read_clock();
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 182);
}

TEST_F(BiosClockTest, TheClocksOwnWorkIsNotProgramActivity) {
  const uint64_t before = machine().idle.activity;
  machine_delay(kPitHz);  // 18 timer interrupts with their hook and EOI
  EXPECT_EQ(tick_count(), 18u);
  EXPECT_LE(machine().idle.activity - before, 2u);  // what counts for the idle rule of the key tape
}

TEST_F(BiosClockTest, MidnightWrapsAndTheFlagIsClearedByReading) {
  Registers set;
  set.set_ah(0x01);
  set.cx = 0x0018;
  set.dx = 0x00AF;  // the last tick of the day
  int86(0x1A, set);
  timer_tick(machine());
  EXPECT_EQ(tick_count(), 0u);
  Registers r = read_clock();
  EXPECT_EQ(r.al(), 1);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(read_clock().al(), 0);
}

int g_user_ticks = 0;
void count_user_tick(Registers&) {
  ++g_user_ticks;
}

int g_silent_ticks = 0;
void tick_without_eoi(Registers&) {
  ++g_silent_ticks;
}

TEST_F(BiosClockTest, QuietTicksAreCountedAtOnceAndTicksWithAHookOneByOne) {
  // However time passes, the tick count and the midnight flag come out the same; a program's tick
  // hook sees every tick.
  struct Case {
    uint64_t seconds;
    uint32_t ticks;  // periods of 65536 clocks ended, modulo a day's ticks
    uint8_t midnight;
  };
  const Case cases[] = {{1, 18, 0}, {3600, 65543, 0}, {25 * 3600, 1638586 - 0x1800B0, 1}};
  for (const Case& c : cases) {
    for (const bool hooked : {false, true}) {
      release_machine();
      ASSERT_FALSE(make_headless_machine(options_).has_value());
      g_user_ticks = 0;
      if (hooked) setvect(0x1C, count_user_tick);
      machine_delay(c.seconds * kPitHz);
      EXPECT_EQ(tick_count(), c.ticks) << c.seconds << " s, hooked " << hooked;
      EXPECT_EQ(clock_now(), c.seconds * kPitHz);
      EXPECT_EQ(read_clock().al(), c.midnight) << c.seconds << " s, hooked " << hooked;
      if (hooked) {
        EXPECT_EQ(g_user_ticks, static_cast<int>(c.ticks + (c.midnight ? 0x1800B0 : 0)));
      }
    }
  }
}

// On the real clock, with a front end that could type.
class RealClockWaitTest : public DeviceMachineTest {
 protected:
  void adjust_options(MachineOptions& o) override { o.clock = ClockMode::real; }
};

long sleeps_of_this_thread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

TEST_F(RealClockWaitTest, AWaitForAKeySleepsThroughQuietTicksAndCountsThemAfter) {
  // Nothing but the BIOS counts the ticks: the machine sleeps until the key and then has counted
  // every tick of the time that passed. A program's tick hook is woken for each of them.
  for (const bool hooked : {false, true}) {
    release_machine();
    ASSERT_FALSE(make_headless_machine(options_).has_value());
    machine().display = DisplayKind::tty;
    g_user_ticks = 0;
    if (hooked) setvect(0x1C, count_user_tick);
    // The key comes once the program waits for it, asleep, and half a second of ticks has passed.
    std::thread typist([] {
      bh_test::wait_for([] { return program_idle() && clock_now() >= kPitHz / 2; });
      keyboard_push(0x1C0D);
    });
    const long sleeps_before = sleeps_of_this_thread();
    Registers r;
    do {
      r = Registers{};
      r.set_ah(0x01);
      int86(0x16, r);
    } while (r.zero());
    const long sleeps = sleeps_of_this_thread() - sleeps_before;
    typist.join();
    const uint64_t now = clock_now();
    ASSERT_GE(now, kPitHz / 2) << "the key came early";
    const auto ticks_passed = static_cast<uint32_t>(now / 65536);
    EXPECT_GE(tick_count() + 1, ticks_passed) << "hooked " << hooked;  // the last may be on its way
    EXPECT_LE(tick_count(), ticks_passed) << "hooked " << hooked;
    if (hooked) {
      EXPECT_EQ(g_user_ticks, static_cast<int>(tick_count()));
    } else {
      EXPECT_LE(sleeps, 3) << "the machine woke for ticks nobody looks at";
    }
  }
}

TEST_F(BiosClockTest, TimerInterruptCallsTheUserHookAndWaitsForEndOfInterrupt) {
  g_user_ticks = 0;
  setvect(0x1C, count_user_tick);
  machine_delay(kPitHz / 2);
  EXPECT_EQ(g_user_ticks, 9);

  // A handler that never acknowledges gets no second interrupt.
  g_silent_ticks = 0;
  setvect(0x08, tick_without_eoi);
  machine_delay(kPitHz);
  EXPECT_EQ(g_silent_ticks, 1);
  outportb(0x20, 0x20);
  inportb(0x21);  // the next machine call takes the request that the acknowledgement let in
  EXPECT_EQ(g_silent_ticks, 2);
}

// A player's timer routine in the style of the animation player: it runs the timer at its own
// rate, reprograms it from inside the interrupt, and chains to the BIOS once per 65536 clocks.
struct OwnTimer {
  static inline InterruptHandler previous = nullptr;
  static inline std::vector<uint64_t> calls;
  static inline uint16_t accumulator = 0;
  static constexpr uint16_t kPeriod = 17045;
  static void handler(Registers& r) {
    calls.push_back(clock_now());
    outportb(0x43, 0x36);  // restarts the period now
    outportb(0x40, kPeriod & 0xFF);
    outportb(0x40, kPeriod >> 8);
    const uint16_t before = accumulator;
    accumulator = static_cast<uint16_t>(accumulator + kPeriod);
    if (accumulator < before) {
      previous(r);  // the BIOS acknowledges
    } else {
      outportb(0x20, 0x20);
    }
  }
};

TEST_F(BiosClockTest, ReprogrammedTimerRunsAtItsRateAndTheBiosTickKeepsTime) {
  OwnTimer::calls.clear();
  OwnTimer::accumulator = 0;
  disable();
  OwnTimer::previous = getvect(0x08);
  setvect(0x08, OwnTimer::handler);
  outportb(0x43, 0x36);
  outportb(0x40, OwnTimer::kPeriod & 0xFF);
  outportb(0x40, OwnTimer::kPeriod >> 8);
  const uint64_t start = clock_now();
  enable();
  machine_delay(kPitHz * 2);
  ASSERT_GE(OwnTimer::calls.size(), 139u);
  EXPECT_LE(OwnTimer::calls.size(), 140u);  // 2 s / 17045 clocks
  EXPECT_EQ(OwnTimer::calls[0] - start, OwnTimer::kPeriod);
  for (std::size_t i = 1; i < OwnTimer::calls.size(); ++i) {
    ASSERT_EQ(OwnTimer::calls[i] - OwnTimer::calls[i - 1], OwnTimer::kPeriod) << i;
  }
  EXPECT_EQ(tick_count(), OwnTimer::calls.size() * OwnTimer::kPeriod / 65536);
  setvect(0x08, OwnTimer::previous);
}

TEST_F(BiosClockTest, PollingTheTickCountSkipsToTheNextTick) {
  const uint64_t start = clock_now();
  const uint16_t first = read_clock().dx;
  int reads = 0;
  while (read_clock().dx == first) ++reads;
  EXPECT_LT(reads, 5);  // no spinning through 65536 clocks of poll quanta
  EXPECT_LE(clock_now() - start, 65536u + 100u);
}

TEST_F(BiosClockTest, EquipmentAndMemorySize) {
  Registers r;
  int86(0x12, r);
  EXPECT_EQ(r.ax, 640);
  int86(0x11, r);
  EXPECT_EQ(r.ax & 0xC000, 0x4000);  // one printer
}

}  // namespace
}  // namespace pc

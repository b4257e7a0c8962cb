// SPDX-License-Identifier: MIT
// The BIOS timer interrupt (int 08h) and time-of-day services (int 1Ah), and the small BIOS
// services of the system board: equipment (int 11h), memory size (int 12h), the break and user
// tick hooks (int 1Bh, int 1Ch).
#include "platform/devices/bios_data.h"
#include "platform/devices/devices.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/machine/clock.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

namespace bd = bios_data;

// A loop that does nothing but read the tick count: the count cannot change before the next
// timer interrupt, so wait for it instead of spinning.
constexpr uint64_t kTickPollSlack = 2;   // machine calls of the loop besides the read
constexpr uint64_t kTickPollGap = 1193;  // reads closer together than 1 ms are a loop

void wait_for_tick_change(MachineState& m) {
  DevicesState& d = devices_state(m);
  const uint64_t now = clock_now();
  const uint32_t ticks = bd::dword(m, bd::kTickCount);
  const bool polling = ticks == d.last_tick_read &&
                       m.idle.activity - d.activity_at_tick_read <= kTickPollSlack &&
                       now - d.last_tick_read_clock < kTickPollGap;
  if (polling && interrupts_enabled() && !(d.pic.imr & 0x01)) wait_until(pit_next_irq_clock());
  d.last_tick_read = bd::dword(m, bd::kTickCount);
  d.last_tick_read_clock = clock_now();
  d.activity_at_tick_read = m.idle.activity;
}

void equipment_service(Registers& r) {
  r.ax = bd::word(machine(), bd::kEquipment);
}
void memory_size_service(Registers& r) {
  r.ax = bd::word(machine(), bd::kMemoryKb);
}
void no_op_service(Registers&) {}

}  // namespace

void timer_tick(MachineState& m) {
  uint32_t ticks = bd::dword(m, bd::kTickCount) + 1;
  if (ticks >= bd::kTicksPerDay) {
    ticks = 0;
    bd::set_byte(m, bd::kMidnight, 1);
  }
  bd::set_dword(m, bd::kTickCount, ticks);
}

void timer_ticks(MachineState& m, uint64_t count) {
  uint64_t ticks = bd::dword(m, bd::kTickCount) + count;
  if (ticks >= bd::kTicksPerDay) {
    ticks %= bd::kTicksPerDay;
    bd::set_byte(m, bd::kMidnight, 1);
  }
  bd::set_dword(m, bd::kTickCount, static_cast<uint32_t>(ticks));
}

void timer_interrupt(Registers& r) {
  MachineState& m = machine();
  timer_tick(m);
  // The user tick hook, then the EOI, as the BIOS does it; called directly rather than through
  // int86 and outportb, so that the clock's own work does not count as the program being busy.
  getvect(0x1C)(r);
  pic_end_of_interrupt(devices_state(m).pic);
}

void clock_service(Registers& r) {
  MachineState& m = machine();
  switch (r.ah()) {
    case 0x00: {
      clock_poll_quantum();
      note_time_read();
      wait_for_tick_change(m);
      const uint32_t ticks = bd::dword(m, bd::kTickCount);
      r.cx = static_cast<uint16_t>(ticks >> 16);
      r.dx = static_cast<uint16_t>(ticks);
      r.set_al(bd::byte(m, bd::kMidnight));
      bd::set_byte(m, bd::kMidnight, 0);  // reading the count clears the day roll-over
      break;
    }
    case 0x01:
      bd::set_dword(m, bd::kTickCount, (static_cast<uint32_t>(r.cx) << 16 | r.dx) % bd::kTicksPerDay);
      bd::set_byte(m, bd::kMidnight, 0);
      break;
    default:
      r.set_carry(true);  // no real-time clock on this machine
      break;
  }
}

bool skip_quiet_timer_ticks(uint64_t until) {
  MachineState& m = machine();
  const PicState& pic = devices_state(m).pic;
  const bool quiet = getvect(0x08) == timer_interrupt && getvect(0x1C) == no_op_service &&
                     interrupts_enabled() && pic.init_step == 0 && pic.isr == 0 && !(pic.irr & 0x01) &&
                     !(pic.imr & 0x01);
  if (!quiet) return false;
  timer_ticks(m, pit_take_periods(devices_state(m), until));
  return true;
}

void connect_timer_services() {
  connect_service(0x08, timer_interrupt);
  connect_service(0x11, equipment_service);
  connect_service(0x12, memory_size_service);
  connect_service(0x1A, clock_service);
  connect_service(0x1B, no_op_service);
  connect_service(0x1C, no_op_service);
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// The 8253/8254 interval timer, ports 40h-43h. Nothing ticks: a counter remembers when its count
// was loaded, and its count, output and IRQ 0 boundaries follow from the machine clock.
#include "platform/devices/devices.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/machine/clock.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

bool is_periodic(const PitChannel& c) {
  return c.mode == 2 || c.mode == 3;
}

uint64_t elapsed(const PitChannel& c, uint64_t now) {
  return now > c.start ? now - c.start : 0;
}

void load_count(PitChannel& c, uint16_t count, uint64_t now) {
  c.reload = count == 0 ? 65536u : count;
  c.start = now;
  c.loaded = 1;
  c.periods_seen = 0;
  c.one_shot_fired = 0;
}

uint8_t status_of(const PitChannel& c, uint64_t now) {
  return static_cast<uint8_t>((pit_output_at(c, now) ? 0x80 : 0) | (c.loaded ? 0 : 0x40) | (c.access << 4) |
                              (c.mode << 1) | c.bcd);
}

void latch_count(PitChannel& c, uint64_t now) {
  if (c.latched_bytes != 0) return;  // a second latch before the first is read changes nothing
  c.latched_count = pit_count_at(c, now);
  c.latched_bytes = c.access == 3 ? 2 : 1;
}

void write_control(DevicesState& d, uint8_t value, uint64_t now) {
  const int select = value >> 6;
  if (select == 3) {  // read-back: latch count and/or status of the counters named in bits 1-3
    for (int i = 0; i < 3; ++i) {
      if (!(value & (2 << i))) continue;
      PitChannel& c = d.pit[i];
      if (!(value & 0x10) && !c.status_latched) {
        c.latched_status = status_of(c, now);
        c.status_latched = 1;
      }
      if (!(value & 0x20)) latch_count(c, now);
    }
    return;
  }
  PitChannel& c = d.pit[select];
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) {
    latch_count(c, now);
    return;
  }
  uint8_t mode = (value >> 1) & 7;
  if (mode >= 6) mode = static_cast<uint8_t>(mode - 4);
  c.mode = mode;
  c.access = access;
  c.bcd = value & 1;
  c.loaded = 0;  // the counter waits for its new count
  c.write_high_next = 0;
  c.read_high_next = 0;
  c.latched_bytes = 0;
  c.status_latched = 0;
  c.one_shot_fired = 0;
}

void write_count(PitChannel& c, uint8_t value, uint64_t now) {
  switch (c.access) {
    case 1:
      load_count(c, value, now);
      break;
    case 2:
      load_count(c, static_cast<uint16_t>(value << 8), now);
      break;
    default:
      if (!c.write_high_next) {
        c.low_written = value;
        c.write_high_next = 1;
      } else {
        c.write_high_next = 0;
        load_count(c, static_cast<uint16_t>(c.low_written | value << 8), now);
      }
      break;
  }
}

uint8_t read_count(PitChannel& c, uint64_t now) {
  if (c.status_latched) {
    c.status_latched = 0;
    return c.latched_status;
  }
  uint16_t value;
  bool high;
  if (c.latched_bytes != 0) {
    value = c.latched_count;
    high = c.access == 2 || (c.access == 3 && c.latched_bytes == 1);
    --c.latched_bytes;
  } else {
    value = pit_count_at(c, now);
    high = c.access == 2 || (c.access == 3 && c.read_high_next);
    if (c.access == 3) c.read_high_next ^= 1;
  }
  return static_cast<uint8_t>(high ? value >> 8 : value & 0xFF);
}

uint8_t timer_port_read(uint16_t port) {
  const uint8_t value = pit_read(machine(), port, clock_now());
  clock_poll_quantum();  // a program polling the count sees it move
  return value;
}

void timer_port_write(uint16_t port, uint8_t value) {
  pit_write(machine(), port, value, clock_now());
}

}  // namespace

uint16_t pit_count_at(const PitChannel& c, uint64_t now) {
  const uint64_t n = c.reload;
  if (!c.loaded) return static_cast<uint16_t>(n);
  const uint64_t e = elapsed(c, now);
  switch (c.mode) {
    case 2:
      return static_cast<uint16_t>(n - e % n);
    case 3: {
      // Square wave: the count runs down by 2 from N in each half of the period.
      if (n < 2) return 1;
      const uint64_t p = e % n;
      if (n % 2 == 0) return static_cast<uint16_t>(n - 2 * (p % (n / 2)));
      const uint64_t high_half = (n + 1) / 2;
      return static_cast<uint16_t>(p < high_half ? n - 2 * p : n - 1 - 2 * (p - high_half));
    }
    default:
      return static_cast<uint16_t>(n - e);  // one shot: on past 0 it wraps to FFFFh and goes on
  }
}

bool pit_output_at(const PitChannel& c, uint64_t now) {
  if (!c.loaded) return c.mode != 0;
  const uint64_t n = c.reload;
  const uint64_t e = elapsed(c, now);
  switch (c.mode) {
    case 2:
      return e % n != n - 1;
    case 3:
      return e % n < (n + 1) / 2;
    case 4:
    case 5:
      return e != n;
    default:
      return e >= n;
  }
}

uint8_t pit_read(MachineState& m, uint16_t port, uint64_t now) {
  if (port == 0x43) return 0xFF;  // the control register cannot be read
  return read_count(devices_state(m).pit[port - 0x40], now);
}

void pit_write(MachineState& m, uint16_t port, uint8_t value, uint64_t now) {
  if (port == 0x43) {
    write_control(devices_state(m), value, now);
  } else {
    write_count(devices_state(m).pit[port - 0x40], value, now);
  }
}

void pit_raise_due(DevicesState& d, uint64_t now) {
  PitChannel& c = d.pit[0];
  if (!c.loaded) return;
  if (is_periodic(c)) {
    // However many periods passed, the PIC holds one request.
    const uint64_t periods = elapsed(c, now) / c.reload;
    if (periods > c.periods_seen) {
      c.periods_seen = periods;
      pic_raise(d.pic, 0);
    }
  } else if (!c.one_shot_fired && elapsed(c, now) >= c.reload) {
    c.one_shot_fired = 1;
    pic_raise(d.pic, 0);
  }
}

uint64_t pit_next_boundary(const DevicesState& d) {
  const PitChannel& c = d.pit[0];
  if (!c.loaded || (d.pic.imr & 0x01)) return kNever;
  if (is_periodic(c)) return c.start + (c.periods_seen + 1) * c.reload;
  return c.one_shot_fired ? kNever : c.start + c.reload;
}

uint64_t pit_take_periods(DevicesState& d, uint64_t until) {
  PitChannel& c = d.pit[0];
  if (!c.loaded || !is_periodic(c)) return 0;
  const uint64_t periods = elapsed(c, until) / c.reload;
  if (periods <= c.periods_seen) return 0;
  const uint64_t taken = periods - c.periods_seen;
  c.periods_seen = periods;
  return taken;
}

void reset_pit(DevicesState& d) {
  for (PitChannel& c : d.pit) c = PitChannel{};
  // Channel 0 as the BIOS leaves it: mode 3, count 0 (65536), 18.2 periods a second.
  load_count(d.pit[0], 0, 0);
  // Channel 1 refreshes memory (mode 2, count 18); channel 2 waits for the speaker's tone.
  d.pit[1].mode = 2;
  load_count(d.pit[1], 18, 0);
}

uint64_t pit_next_irq_clock() {
  return pit_next_boundary(devices_state(machine()));
}
void pit_update(uint64_t now) {
  pit_raise_due(devices_state(machine()), now);
}

void connect_timer() {
  connect_ports(0x40, 0x43, timer_port_read, timer_port_write);
}

}  // namespace pc

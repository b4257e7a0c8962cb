// SPDX-License-Identifier: MIT
// The speaker and port 61h: a beep is logged and counted, and the front ends sound it.
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// Bit 4 of port 61h toggles with each memory refresh, about every 15 microseconds.
constexpr uint64_t kRefreshClocks = 18;

uint8_t system_port_read(uint16_t) {
  MachineState& m = machine();
  const uint64_t now = clock_now();
  clock_poll_quantum();
  uint8_t value = devices_state(m).port61 & 0x0F;
  if ((now / kRefreshClocks) & 1) value |= 0x10;
  if (pit_output_at(devices_state(m).pit[2], now)) value |= 0x20;
  return value;
}

void system_port_write(uint16_t, uint8_t value) {
  MachineState& m = machine();
  const bool was_sounding = (devices_state(m).port61 & 0x03) == 0x03;
  devices_state(m).port61 = value;
  // Timer 2 gated onto the speaker: a program's own tone is heard as a beep.
  if (!was_sounding && (value & 0x03) == 0x03) speaker_beep();
}

}  // namespace

void speaker_beep() {
  log_event("beep");
  machine().flags.beep_count.fetch_add(1, std::memory_order_release);
}

void connect_speaker() {
  connect_ports(0x61, 0x61, system_port_read, system_port_write);
}

}  // namespace pc

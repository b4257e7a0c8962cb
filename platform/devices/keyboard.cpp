// SPDX-License-Identifier: MIT
// The BIOS keyboard buffer and int 16h. The front end (on its own thread, perhaps in another
// process) and the key tape push keys at the tail; the running program takes them at the head.
#include "platform/devices/bios_data.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"
#include "platform/devices/spin_lock.h"
#include "platform/machine/host_wait.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

namespace bd = bios_data;

struct BufferBounds {
  uint16_t start, end;
};

// A program may move the buffer within segment 0040h; nonsense pointers fall back to the default.
BufferBounds buffer_bounds(const MachineState& m) {
  const uint16_t start = bd::word(m, bd::kKeyBufferStart);
  const uint16_t end = bd::word(m, bd::kKeyBufferLimit);
  if (start >= end || end - start < 4 || (start & 1) || (end & 1)) return {bd::kKeyBuffer, bd::kKeyBufferEnd};
  return {start, end};
}

uint16_t next_slot(uint16_t at, BufferBounds b) {
  const uint16_t next = static_cast<uint16_t>(at + 2);
  return next >= b.end ? b.start : next;
}

bool in_buffer(uint16_t at, BufferBounds b) {
  return at >= b.start && at < b.end && (at & 1) == 0;
}

// Functions 00h and 01h report only the keys of the original keyboard: the others are skipped,
// and a grey cursor key shows character 0 as the keypad's does.
uint16_t standard_form(uint16_t w) {
  const bool grey_key = (w & 0xFF) == 0xE0 && (w >> 8) != 0;
  return grey_key ? static_cast<uint16_t>(w & 0xFF00) : w;
}

std::optional<uint16_t> peek_key(MachineState& m, bool extended) {
  while (auto w = keyboard_buffer_peek(m)) {
    if (extended) return w;
    if (!is_extended_only(*w)) return standard_form(*w);
    keyboard_buffer_take(m);
  }
  return std::nullopt;
}

uint16_t read_key(MachineState& m, bool extended) {
  for (;;) {
    while (auto w = keyboard_buffer_take(m)) {
      if (extended) return *w;
      if (!is_extended_only(*w)) return standard_form(*w);
    }
    note_empty_key_poll();
  }
}

// Function 12h, AH: left Ctrl and Alt and the held lock keys from the second flag byte, right Ctrl
// and Alt from the enhanced keyboard's flags, SysReq in bit 7.
uint8_t extended_shift_flags(const MachineState& m) {
  const uint8_t flags2 = bd::byte(m, bd::kShiftFlags2);
  const uint8_t flags3 = bd::byte(m, bd::kKeyboardFlags3);
  return static_cast<uint8_t>((flags2 & 0x73) | (flags3 & 0x0C) | ((flags2 & 0x04) ? 0x80 : 0));
}

uint8_t keyboard_data_port(uint16_t) {
  return devices_state(machine()).last_scan_code.load();
}
uint8_t keyboard_status_port(uint16_t) {
  return 0x1C;
}  // nothing pending for the CPU, ready
void keyboard_port_write(uint16_t, uint8_t) {}

}  // namespace

void signal_input(MachineState& m) {
  m.flags.input_seq.fetch_add(1, std::memory_order_release);
  host_wake_word(m.flags.input_seq);
}

void reset_keyboard_buffer(MachineState& m) {
  bd::set_word(m, bd::kKeyBufferStart, bd::kKeyBuffer);
  bd::set_word(m, bd::kKeyBufferLimit, bd::kKeyBufferEnd);
  bd::shared_word(m, bd::kKeyHead).store(bd::kKeyBuffer, std::memory_order_release);
  bd::shared_word(m, bd::kKeyTail).store(bd::kKeyBuffer, std::memory_order_release);
  bd::set_byte(m, bd::kShiftFlags, 0);
  bd::set_byte(m, bd::kShiftFlags2, 0);
  bd::set_byte(m, bd::kKeyboardFlags3, 0x10);
}

bool keyboard_buffer_push(MachineState& m, uint16_t key_word) {
  SpinLock hold(devices_state(m).key_push_lock);
  const BufferBounds b = buffer_bounds(m);
  auto head_ref = bd::shared_word(m, bd::kKeyHead);
  auto tail_ref = bd::shared_word(m, bd::kKeyTail);
  uint16_t tail = tail_ref.load(std::memory_order_acquire);
  if (!in_buffer(tail, b) || !in_buffer(head_ref.load(std::memory_order_acquire), b)) {
    head_ref.store(b.start, std::memory_order_release);  // pointers spoilt by a program: start again
    tail = b.start;
  }
  const uint16_t next = next_slot(tail, b);
  if (next == head_ref.load(std::memory_order_acquire)) return false;
  bd::set_word(m, tail, key_word);
  tail_ref.store(next, std::memory_order_release);
  devices_state(m).last_scan_code.store(static_cast<uint8_t>(key_word >> 8));
  return true;
}

std::optional<uint16_t> keyboard_buffer_peek(MachineState& m) {
  const BufferBounds b = buffer_bounds(m);
  const uint16_t head = bd::shared_word(m, bd::kKeyHead).load(std::memory_order_acquire);
  const uint16_t tail = bd::shared_word(m, bd::kKeyTail).load(std::memory_order_acquire);
  if (head == tail || !in_buffer(head, b)) return std::nullopt;
  return bd::word(m, head);
}

std::optional<uint16_t> keyboard_buffer_take(MachineState& m) {
  const BufferBounds b = buffer_bounds(m);
  auto head_ref = bd::shared_word(m, bd::kKeyHead);
  for (;;) {
    uint16_t head = head_ref.load(std::memory_order_acquire);
    const uint16_t tail = bd::shared_word(m, bd::kKeyTail).load(std::memory_order_acquire);
    if (head == tail || !in_buffer(head, b)) return std::nullopt;
    const uint16_t w = bd::word(m, head);
    // Ctrl+Break may empty the buffer from the front end meanwhile: then look again.
    if (head_ref.compare_exchange_strong(head, next_slot(head, b), std::memory_order_acq_rel)) return w;
  }
}

void keyboard_buffer_clear(MachineState& m) {
  SpinLock hold(devices_state(m).key_push_lock);
  const uint16_t tail = bd::shared_word(m, bd::kKeyTail).load(std::memory_order_acquire);
  bd::shared_word(m, bd::kKeyHead).store(tail, std::memory_order_release);
}

bool keyboard_push(uint16_t key_word) {
  MachineState& m = machine();
  const bool stored = keyboard_buffer_push(m, key_word);
  signal_input(m);
  return stored;
}

void keyboard_break() {
  MachineState& m = machine();
  keyboard_buffer_clear(m);
  m.memory[bd::kBase + bd::kBreakFlag] |= 0x80;
  devices_state(m).break_requested.store(1, std::memory_order_release);
  signal_input(m);
}

bool keyboard_empty() {
  MachineState& m = machine();
  return bd::shared_word(m, bd::kKeyHead).load(std::memory_order_acquire) ==
         bd::shared_word(m, bd::kKeyTail).load(std::memory_order_acquire);
}

bool take_break_request() {
  return devices_state(machine()).break_requested.exchange(0) != 0;
}

void keyboard_service(Registers& r) {
  MachineState& m = machine();
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      r.ax = read_key(m, r.ah() == 0x10);
      break;
    case 0x01:
    case 0x11: {
      const auto w = peek_key(m, r.ah() == 0x11);
      r.set_zero(!w);
      if (w) {
        r.ax = *w;
      } else {
        note_empty_key_poll();
      }
      break;
    }
    case 0x02:
      r.set_al(bd::byte(m, bd::kShiftFlags));
      break;
    case 0x05:  // store a key word as if typed
      r.set_al(keyboard_buffer_push(m, r.cx) ? 0 : 1);
      break;
    case 0x12:
      r.set_al(bd::byte(m, bd::kShiftFlags));
      r.set_ah(extended_shift_flags(m));
      break;
    default:
      break;  // typematic rate and the like: nothing to set on this keyboard
  }
}

void connect_keyboard() {
  connect_ports(0x60, 0x60, keyboard_data_port, keyboard_port_write);
  connect_ports(0x64, 0x64, keyboard_status_port, keyboard_port_write);
  connect_service(0x16, keyboard_service);
}

}  // namespace pc

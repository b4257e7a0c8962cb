// SPDX-License-Identifier: MIT
// Waiting without burning the host CPU, and the idle rule of the key tape.
#pragma once

#include <cstdint>

#include "platform/machine/process_state.h"

namespace pc {

// Interrupts, the key tape, the break key and the time limit are served here. Every call into the
// machine passes through it; the inline part only sees whether anything is due.
inline void safe_point();
void safe_point_due();

// The next safe point does its full round (after enable(), an acknowledge at the PIC, ...).
void request_safe_point_check();

// Any machine call other than an empty keyboard poll: the program is doing something.
inline void note_activity();

// Lets time pass until `deadline` or the next scheduled event (timer interrupt, key tape, input
// from the front end, the time limit), whichever comes first: sleeping in real mode, jumping in
// virtual mode. A safe point follows.
void wait_until(uint64_t deadline);

// A delay of the program (busy-wait counts become these): time passes, interrupts are delivered.
void machine_delay(uint64_t clocks);

// The keyboard buffer was polled and found empty. Counts towards idle; a second empty poll with
// nothing done in between sleeps until the next event.
void note_empty_key_poll();

// The program read the time of day: one that polls the keyboard in between waits for the time,
// not only for a key, and is not taken for stuck.
void note_time_read();

// The program has polled an empty keyboard for 50 ms of machine time.
bool program_idle();

// The earliest scheduled event on the machine clock.
uint64_t next_scheduled_event();

// The timer, the interrupt controller, the break key and the key tape, as the safe point asks
// them (see SafePointServices); connect_machine hands them over.
void set_safe_point_services(const SafePointServices& services);

}  // namespace pc

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
namespace pc {

inline void note_activity() {
  ++machine().idle.activity;
}

inline void safe_point() {
  const MachineState& m = machine();
  const ProcessState& p = process();
  if (clock_now() < p.next_check && m.flags.input_seq.load(std::memory_order_relaxed) == p.seen_input &&
      !m.flags.quit_requested.load(std::memory_order_relaxed)) {
    return;
  }
  safe_point_due();
}
}  // namespace pc

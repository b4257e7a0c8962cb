// SPDX-License-Identifier: MIT
// Waiting without burning the host CPU, and the idle rule of the key tape.
#pragma once

#include <cstdint>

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

// What the safe point asks of the layers above the machine core: the timer, the interrupt
// controller, the break key and the key tape. connect_machine hands them over; until then nothing
// is scheduled, pending or taped.
struct SafePointServices {
  uint64_t (*next_irq_clock)();          // the timer's next IRQ 0, or kNever
  void (*raise_due_irqs)(uint64_t now);  // the timer raises what is due at the PIC
  int (*take_irq)();                     // an IRQ ready for delivery (now in service), or -1
  bool (*take_break)();                  // Ctrl+Break was pressed since the last call
  void (*play_tape)(uint64_t now);
  uint64_t (*tape_next_deadline)(uint64_t now);  // kNever when the tape waits only for the program
  bool (*tape_finished)();
  // Counts the timer's ticks up to `until` at once when only the BIOS would count them (true), so
  // virtual time may jump there; false, and nothing done, when a tick does more.
  bool (*skip_quiet_ticks)(uint64_t until);
};
void set_safe_point_services(const SafePointServices& services);

}  // namespace pc

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
namespace pc {
namespace detail {
extern uint64_t next_check;  // nothing is due before this clock
extern uint32_t seen_input;  // input_seq at the last full round
}  // namespace detail

inline void note_activity() {
  ++machine().idle.activity;
}

inline void safe_point() {
  const MachineState& m = machine();
  if (clock_now() < detail::next_check &&
      m.flags.input_seq.load(std::memory_order_relaxed) == detail::seen_input &&
      !m.flags.quit_requested.load(std::memory_order_relaxed)) {
    return;
  }
  safe_point_due();
}
}  // namespace pc

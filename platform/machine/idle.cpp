// SPDX-License-Identifier: MIT
// Safe points and waiting. Interrupts, the key tape, the break key and the machine's end are all
// served from inside the running program's own calls into the machine, so the same key tape gives
// the same run every time in virtual mode.
#include "platform/machine/idle.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/machine/clock.h"
#include "platform/machine/host_wait.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

constexpr uint64_t kIdleClocks = clocks_from_ms(50);
// Machine calls a key-polling loop makes besides its polls (the int 16h call itself, a tick read).
constexpr uint64_t kIdleSlack = 4;
// With no front end and an ended tape, a program that does nothing but wait for a key is ended,
// after a second of machine time on either clock.
constexpr uint64_t kStuckClocks = clocks_from_ms(1000);

// No front end and the tape played out: no key can ever come, on either clock.
bool no_input_source(const MachineState& m) {
  return m.display == DisplayKind::none && process().services.tape_finished();
}

void end_machine(int code, const char* why) {
  MachineState& m = machine();
  uint32_t expected = 0;
  if (m.flags.quit_requested.compare_exchange_strong(expected, 1)) {
    m.flags.quit_code.store(code);
    if (why != nullptr) std::fprintf(stderr, "pc: %s\n", why);
  }
}

void deliver_interrupts(uint64_t now) {
  MachineState& m = machine();
  process().services.raise_due_irqs(now);
  while (interrupts_enabled()) {
    const int irq = process().services.take_irq();
    if (irq < 0) break;
    Registers scratch;
    // What a handler does is not the program's own activity: a player's timer routine must not
    // keep the foreground from looking idle to the key tape.
    const uint64_t activity = m.idle.activity;
    set_interrupt_flag(false);  // the handler runs with interrupts off until it enables them
    getvect(static_cast<uint8_t>(irq < 8 ? 8 + irq : 0x70 + irq - 8))(scratch);
    set_interrupt_flag(true);  // IRET restores the flag
    m.idle.activity = activity;
  }
}

std::string time_limit_report() {
  char tape[400];
  process().services.describe_tape_wait(tape, sizeof tape);
  char text[512];
  std::snprintf(text, sizeof text, "the time limit of %g s of machine time ran out%s%s",
                static_cast<double>(machine().clock.timeout_clock) / kPitHz,
                tape[0] ? ", the key tape at " : "", tape);
  return text;
}

// Quitting, the time limit, the key tape and the break key: never re-entered.
void serve_machine(uint64_t now) {
  MachineState& m = machine();
  process().in_safe_point = true;
  struct Leave {
    ~Leave() { process().in_safe_point = false; }
  } leave;
  process().seen_input = m.flags.input_seq.load(std::memory_order_acquire);

  if (m.clock.timeout_clock != 0 && now >= m.clock.timeout_clock)
    end_machine(124, time_limit_report().c_str());
  if (m.flags.quit_requested.load()) break_off_program(m.flags.quit_code.load());

  process().services.play_tape(now);
  if (m.flags.quit_requested.load()) break_off_program(m.flags.quit_code.load());

  if (process().services.take_break()) {
    Registers regs;
    int86(0x1B, regs);
    process().services.call_break_handler();
  }
}

// Wakes a front end that sleeps until the picture or the beeps move, once they have. Writes to
// the screen only count up the generation; this runs at safe points and before the program waits,
// so the front end hears of a change a timer tick late at worst, and the writes stay cheap.
void announce_picture_change() {
  MachineState& m = machine();
  // Pairs with the front end's fence between raising frame_waiting and its last look at the
  // counters: either it sees the change, or this sees it waiting.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (m.flags.frame_waiting.load(std::memory_order_relaxed) == 0) return;
  if (m.flags.picture_generation.load(std::memory_order_relaxed) ==
          m.flags.frame_seen_generation.load(std::memory_order_relaxed) &&
      m.flags.beep_count.load(std::memory_order_relaxed) ==
          m.flags.frame_seen_beeps.load(std::memory_order_relaxed)) {
    return;
  }
  m.flags.frame_waiting.store(0, std::memory_order_relaxed);
  m.flags.frame_wake.fetch_add(1, std::memory_order_release);
  host_wake_word(m.flags.frame_wake);
}

// Interrupt delivery may nest: a handler that enables interrupts can be interrupted in turn.
void full_safe_point(uint64_t now) {
  announce_picture_change();
  host_take_turn_if_due();
  if (!process().in_safe_point) serve_machine(now);
  deliver_interrupts(now);
  process().next_check = std::min(next_scheduled_event(), process().services.tape_next_deadline(now));
}

void wait_for_input(uint32_t seen, uint64_t clocks, WakeTime wake) {
  const int64_t ns = clocks == kNever ? kWaitForever : static_cast<int64_t>(clocks * 1000000000ull / kPitHz);
  host_wait_on_word(machine().flags.input_seq, seen, ns, wake);
}

}  // namespace

void set_safe_point_services(const SafePointServices& services) {
  process().services = services;
  process().next_check = 0;
}

void request_safe_point_check() {
  process().next_check = 0;
}

void safe_point_due() {
  if (program_ending()) return;
  full_safe_point(clock_now());
}

uint64_t next_scheduled_event() {
  MachineState& m = machine();
  uint64_t next = process().services.next_irq_clock();
  if (m.clock.timeout_clock != 0) next = std::min(next, m.clock.timeout_clock);
  return next;
}

namespace {

// `skip_ticks`: quiet timer ticks may be jumped over on the way to the deadline. `wake`: whether
// the wait must end on time (a deadline of the program's) or may end a little late (a wait for a
// key, whose ticks nobody times).
void wait_for_event(uint64_t deadline, bool skip_ticks, WakeTime wake) {
  MachineState& m = machine();
  const uint64_t now = clock_now();
  const uint64_t tick = process().services.next_irq_clock();
  uint64_t target = std::min({deadline, next_scheduled_event(), process().services.tape_next_deadline(now)});
  const uint32_t seen = m.flags.input_seq.load(std::memory_order_acquire);
  if (target > now) {
    announce_picture_change();
    if (m.clock.mode == ClockMode::virtual_time) {
      // Ticks that only move the BIOS's count are no event: time jumps to the next one that is.
      const uint64_t beyond = std::min(deadline, process().services.tape_next_deadline(now));
      const uint64_t limit = m.clock.timeout_clock != 0 ? std::min(beyond, m.clock.timeout_clock) : beyond;
      if (skip_ticks && target == tick && limit != kNever && limit > tick &&
          process().services.skip_quiet_ticks(limit)) {
        target = limit;
      }
      if (target == kNever) {
        if (m.display == DisplayKind::none) {
          end_machine(124, "the program waits for ever: nothing is scheduled and no input can come");
        } else {
          wait_for_input(seen, kNever, wake);  // only the front end can wake it
        }
      } else {
        clock_advance_to(target);
      }
    } else if (target == kNever && m.display == DisplayKind::none) {
      end_machine(124, "the program waits for ever: nothing is scheduled and no input can come");
    } else {
      // Ticks only the BIOS would count need no wake-up either: the machine sleeps to what comes
      // after them (a key, the tape, the time limit) and counts them from the time that passed.
      const uint64_t beyond = std::min(deadline, process().services.tape_next_deadline(now));
      const uint64_t limit = m.clock.timeout_clock != 0 ? std::min(beyond, m.clock.timeout_clock) : beyond;
      // Headless, only the tape or the time limit can end such a sleep.
      const bool past_ticks = skip_ticks && target == tick && limit > tick &&
                              (limit != kNever || m.display != DisplayKind::none) &&
                              process().services.skip_quiet_ticks(now);
      if (past_ticks) target = limit;
      wait_for_input(seen, target == kNever ? kNever : target - now, wake);
      if (past_ticks) process().services.skip_quiet_ticks(clock_now());
    }
  }
  process().next_check = 0;
  safe_point();
}

}  // namespace

void wait_until(uint64_t deadline) {
  wait_for_event(deadline, true, WakeTime::on_time);
}

void machine_delay(uint64_t clocks) {
  note_activity();
  const uint64_t end = clock_now() + clocks;
  while (clock_now() < end) {
    if (machine().flags.quit_requested.load()) {
      safe_point();
      return;
    }
    wait_until(end);
  }
  process().next_check = 0;
  safe_point();
}

void note_empty_key_poll() {
  MachineState& m = machine();
  IdleState& idle = m.idle;
  const uint64_t now = clock_now();
  const bool same_run = idle.idle_run && idle.activity - idle.activity_at_poll <= kIdleSlack;
  if (!same_run) {
    idle.idle_run = 1;
    idle.idle_since = now;
    idle.stuck_since = now;
    idle.picture_at_idle = m.flags.picture_generation;
    idle.activity_at_poll = idle.activity;
    idle.reads_at_idle = idle.time_reads;
    clock_poll_quantum();
    process().next_check = 0;
    safe_point();
    return;
  }
  idle.activity_at_poll = idle.activity;
  // A program whose picture keeps changing while it polls (an animation played from the timer
  // interrupt) is not stuck, whatever the keyboard.
  if (m.flags.picture_generation != idle.picture_at_idle) {
    idle.picture_at_idle = m.flags.picture_generation;
    idle.stuck_since = now;
  }
  if (no_input_source(m) && now - idle.stuck_since >= kStuckClocks) {
    end_machine(
        124, "the program waits for a key, and no key can come: the key tape has ended (or none was given)");
  }
  // Nothing happened since the last poll: sleep (or jump) to whatever comes next.
  // (wait_until also stops at whatever the key tape waits for.) The wait for a key that cannot
  // come goes tick by tick, as a program could still look at the clock in between.
  // A program that reads the time between its polls waits for the ticks too: none is jumped over.
  // Counted, not compared by clock: on a fresh machine the first poll comes at clock 0, and a
  // program that has never read the time would look like one that read it then.
  const bool reads_time = idle.time_reads != idle.reads_at_idle;
  if (no_input_source(m)) {
    wait_for_event(idle.stuck_since + kStuckClocks, false, WakeTime::late_is_fine);
  } else {
    wait_for_event(kNever, !reads_time, WakeTime::late_is_fine);
  }
  idle.activity_at_poll = idle.activity;
}

void note_time_read() {
  IdleState& idle = machine().idle;
  idle.stuck_since = clock_now();
  ++idle.time_reads;
}

bool program_idle() {
  const MachineState& m = machine();
  return m.idle.idle_run && m.idle.activity - m.idle.activity_at_poll <= kIdleSlack &&
         clock_now() - m.idle.idle_since >= kIdleClocks;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// The whole machine, wired together: the layers' power-on and their connection. The one place
// that knows every layer, so each layer's library links only the layers below it.
#include <algorithm>

#include "platform/machine/clock.h"
#include "platform/machine/connect.h"
#include "platform/machine/fatal_signals.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/record/recorder.h"
#include "platform/tape/frame_watch.h"
#include "platform/tape/tape.h"

namespace pc {
namespace {

// The recorder looks at the screen from the same safe points as the key tape, after it.
void play_tape_and_record(uint64_t now) {
  frame_watch_step(now);
  tape_step(now);
  recorder_step(now);
}

uint64_t next_tape_or_frame(uint64_t now) {
  return std::min({tape_next_deadline(now), recorder_next_deadline(now), frame_watch_next_deadline()});
}

}  // namespace

std::optional<std::string> create_machine(const MachineOptions& options) {
  if (auto error = create_machine_region(options)) return error;
  MachineState& m = machine();
  init_devices(m);
  init_video(m);
  init_dos(m, options);
  init_tape(m);
  init_recorder(m);
  return std::nullopt;
}

void connect_machine() {
  install_fatal_signal_report();
  reset_process_state();
  connect_system_services();
  connect_devices();
  connect_video();
  connect_dos();
  connect_recorder();
  set_safe_point_services({pit_next_irq_clock, pit_update, pic_take_irq, take_break_request,
                           play_tape_and_record, next_tape_or_frame, tape_finished, skip_quiet_timer_ticks,
                           flush_devices, describe_tape_wait, call_break_handler, publish_video_window});
}

}  // namespace pc

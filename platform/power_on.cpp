// SPDX-License-Identifier: MIT
// The whole machine, wired together: its devices in one table, walked to power it on, to connect
// it in this process and to close it. The one place that knows every layer, so each layer's
// library links only the layers below it.
#include <algorithm>
#include <iterator>

#include "platform/devices/devices.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/machine/fatal_signals.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/record/recorder.h"
#include "platform/tape/frame_watch.h"
#include "platform/tape/tape.h"
#include "platform/video/video_device.h"

namespace pc {
namespace {

// In the order they are reset and connected (and closed, backwards): the core's services, the
// board, the adapter, DOS, then what watches the machine from its safe points.
constexpr const Device* kDevices[] = {&kSystemServices, &kSystemBoard,   &kInterruptController,
                                      &kTimer,          &kBiosClock,     &kKeyboard,
                                      &kSpeaker,        &kMouse,         &kPrinter,
                                      &kVideoAdapter,   &kDos,           &kKeyTape,
                                      &kFrameWatch,     &kScreenRecorder};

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
  for (const Device* device : kDevices) {
    if (device->reset) device->reset(m, options);
  }
  return std::nullopt;
}

void connect_machine() {
  install_fatal_signal_report();
  reset_process_state();
  for (const Device* device : kDevices) {
    if (device->connect) device->connect();
  }
  set_safe_point_services({pit_next_irq_clock, pit_update, pic_take_irq, take_break_request,
                           play_tape_and_record, next_tape_or_frame, tape_finished, skip_quiet_timer_ticks,
                           flush_devices, describe_tape_wait, call_break_handler, mark_program_broken_off,
                           publish_video_window});
}

void close_machine() {
  for (std::size_t i = std::size(kDevices); i-- > 0;) {
    if (kDevices[i]->close) kDevices[i]->close();
  }
}

}  // namespace pc

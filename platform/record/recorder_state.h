// SPDX-License-Identifier: MIT
// The screen recorder's state in the shared machine: whichever program runs writes the next frame,
// so a recording goes on across the programs of a session.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/machine/machine_state.h"

namespace pc {

struct RecorderState {
  std::atomic<uint32_t> toggle_request{0};  // the window's hotkey: start or stop at the next safe point
  std::atomic<uint32_t> active{0};          // a recording is under way (the window's title says so)
  char path[1024] = {};                     // the file, opened afresh by each process that writes
  uint64_t next_look = 0;                   // clock of the next frame start to look at
  uint64_t last_hash = 0;                   // of the last frame written
  uint32_t last_changes = 0;                // the picture's change counter at the last look
  uint64_t last_shown = 0;                  // clock at which that frame appeared
  uint64_t gce_offset = 0;                  // file offset of its graphic control block (0: none yet)
  uint64_t end_offset = 0;                  // file offset of the trailer byte
  uint16_t screen_width = 0, screen_height = 0;
  uint16_t last_width = 0, last_height = 0;
  uint32_t frames = 0;
};

// The recorder's record in the machine's region.
inline RecorderState& recorder_state(MachineState& m) {
  return layer_state<RecorderState>(m.recorder);
}
inline const RecorderState& recorder_state(const MachineState& m) {
  return layer_state<RecorderState>(m.recorder);
}

}  // namespace pc

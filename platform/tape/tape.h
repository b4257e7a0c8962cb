// SPDX-License-Identifier: MIT
// The key tape: a script of keys, waits, snapshots and printer and mouse actions, played from
// inside the running program's calls into the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/machine/machine_state.h"

namespace pc {

// The key tape as a device of the machine: empty at power-on.
extern const Device kKeyTape;
void reset_tape(MachineState& m, const MachineOptions& options);

// Parses tape text into the machine's tape. Relative snapshot paths are made absolute against
// `base_dir`. Returns an error naming the line and token.
std::optional<std::string> load_tape(MachineState& m, std::string_view text, const std::string& base_dir);

// Plays what can be played now.
void tape_step(uint64_t now);
// When the tape next needs a look (kNever when it waits only for the program).
uint64_t tape_next_deadline(uint64_t now);
bool tape_finished();
// The next item, its place on the tape and what it waits for ("" when the tape is played out), so
// that a run the time limit ends says where the tape stood.
void describe_tape_wait(char* text, std::size_t size);

}  // namespace pc

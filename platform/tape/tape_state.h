// SPDX-License-Identifier: MIT
// The key tape lives in the shared machine, so whichever program runs plays its next token.
#pragma once

#include <cstdint>

#include "platform/machine/machine_state.h"

namespace pc {

enum class TapeOp : uint8_t {
  key,          // a: key word; waits for idle
  burst_begin,  // keys up to burst_end go in at once
  burst_end,
  idle,
  wait,       // a: clocks
  text_shot,  // text: path
  attr_shot,
  png_shot,
  printer,  // a: PrinterStatus
  mouse,    // a: button
  quit,
  ctrl_break,
};

// No member initialisers: the token table is large and stays untouched (zero) until a tape is loaded.
struct TapeToken {
  TapeOp op;
  uint8_t pad[3];
  uint32_t text;  // offset into TapeState::strings (name of the key or file), 0 when none
  uint64_t a;
};

struct TapeState {
  static constexpr uint32_t kMaxTokens = 1 << 18;
  static constexpr uint32_t kStringBytes = 1 << 20;
  uint32_t count = 0;
  uint32_t next = 0;        // the token to play next
  uint64_t started_at = 0;  // clock when the current token began (for wait and snapshots)
  uint8_t token_started = 0;
  uint32_t string_used = 1;
  TapeToken tokens[kMaxTokens];
  char strings[kStringBytes];
};

// The key tape's record in the machine's region.
inline TapeState& tape_state(MachineState& m) {
  return layer_state<TapeState>(m.tape);
}
inline const TapeState& tape_state(const MachineState& m) {
  return layer_state<TapeState>(m.tape);
}

}  // namespace pc

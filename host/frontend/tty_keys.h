// SPDX-License-Identifier: MIT
// Keys as terminals send them (decoded by libtermkey) turned into what the PC's keyboard gives.
#pragma once

#include <termkey.h>

#include <cstdint>

namespace pc {

struct TtyInput {
  enum class Kind : uint8_t { none, key, brk, quit };
  Kind kind = Kind::none;
  uint16_t word = 0;  // the BIOS key word of Kind::key
};

// What one decoded terminal key means to the machine. The terminal has no Break key: Ctrl+\ is
// Ctrl+Break. Ctrl+F9 ends the program, as in the window.
TtyInput tty_input_for_key(const TermKeyKey& key);

// The termkey flags and wait time the front end decodes with (a lone Esc arrives after the wait).
inline constexpr int kTtyTermkeyFlags = TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP | TERMKEY_FLAG_NOTERMIOS;
inline constexpr int kTtyEscapeWaitMs = 25;

// Sets up a termkey instance for the front end (wait time, Backspace canonicalisation).
void configure_termkey(TermKey* tk);

}  // namespace pc

// SPDX-License-Identifier: MIT
// What the terminal sends, on its way to libtermkey, whose version 0.22 fails on two kinds of
// input that no key sends:
//   - a control sequence (CSI, "Esc [" or 9Bh) with a private marker or an intermediate byte
//     before its final byte ("Esc [ ? A", "Esc [ + D") is read outside its tables: the process
//     dies. So is one whose numbers overflow its own, or that leaves out a key's code point or
//     gives one outside Unicode ("Esc [ u", "Esc [ 27 ; 5 ~").
//     Such a sequence is dropped whole.
//   - an operating system command ("Esc ]", 9Dh) or device control string ("Esc P", 90h) is held
//     until a string terminator that may never come: every later key is lost. A string that ends
//     (BEL, ST or Esc \) is dropped whole, one cut short is dropped at the escape wait, and Esc P
//     (Alt+Shift+P) goes on as Esc p, which is the same key on the PC.
// Every other byte passes as it came, in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct TtyInputFilter {
  enum class State : uint8_t { plain, esc, sequence, string, string_esc };
  State state = State::plain;
  std::string held;            // the Esc or control sequence begun and not yet ended
  uint8_t utf8_following = 0;  // continuation bytes still due (9Bh among them is no CSI)
};

// The bytes to hand to libtermkey now; a sequence cut by the end of `bytes` is held for the next
// call.
std::string filter_tty_input(TtyInputFilter& filter, std::string_view bytes);

// What is held, given up on after the escape wait (a lone Esc, a sequence cut short): it goes on
// as it is, unless it is one that is dropped.
std::string flush_tty_input(TtyInputFilter& filter);

// True while something is held, so the escape wait applies.
inline bool tty_input_held(const TtyInputFilter& filter) {
  return filter.state != TtyInputFilter::State::plain;
}

}  // namespace pc

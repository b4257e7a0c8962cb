// SPDX-License-Identifier: MIT
#include "host/frontend/tty_input_filter.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace pc {
namespace {

using State = TtyInputFilter::State;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCsi = 0x9B;
constexpr uint8_t kDcs = 0x90;
constexpr uint8_t kOsc = 0x9D;
constexpr uint8_t kSt = 0x9C;
constexpr std::size_t kLongestSequence = 64;  // longer than any key's
constexpr std::size_t kLongestString = 4096;

constexpr std::size_t kMostEscapes = 8;  // Esc presses held before a sequence

// The parameter `index` of a sequence's parameters ("27;5;13"), empty when it is not there.
std::string_view parameter(std::string_view parameters, int index) {
  for (; index > 0; --index) {
    const std::size_t semicolon = parameters.find(';');
    if (semicolon == std::string_view::npos) return {};
    parameters.remove_prefix(semicolon + 1);
  }
  return parameters.substr(0, parameters.find(';'));
}

// A code point parameter termkey can take: there (one left out is -1 to it) and in Unicode's range.
bool code_point(std::string_view digits) {
  if (digits.empty() || digits.size() > 7) return false;
  uint32_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<uint32_t>(c - '0');
  return value <= 0x10FFFF;
}

// termkey takes the numbers of a sequence as they come: a number too long for it overflows, and
// the code point of "CSI code;mods u" and "CSI 27;mods;code ~" goes unchecked into its table of
// control characters.
bool bad_numbers(const std::string& held) {
  const std::size_t intro = held.find_first_not_of('\x1b') + 1;
  const std::string_view parameters = std::string_view(held).substr(intro, held.size() - intro - 1);
  std::size_t run = 0;
  for (const char c : parameters) {
    run = c >= '0' && c <= '9' ? run + 1 : 0;
    if (run > 7) return true;
  }
  const char final_byte = held.back();
  if (final_byte == 'u') return !code_point(parameter(parameters, 0));
  if (final_byte == '~' && parameter(parameters, 0) == "27") return !code_point(parameter(parameters, 2));
  return false;
}

// A private marker (< = > ?) or an intermediate byte (20h-2Fh) among the sequence's bytes (after
// the Escs and the introducer).
bool marked(const std::string& held) {
  const std::size_t intro = held.find_first_not_of('\x1b') + 1;
  return std::any_of(held.begin() + static_cast<long>(std::min(intro, held.size())), held.end(), [](char c) {
    const auto b = static_cast<uint8_t>(c);
    return (b >= 0x20 && b <= 0x2F) || (b >= 0x3C && b <= 0x3F);
  });
}

uint8_t continuation_bytes(uint8_t lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 1;
  if (lead >= 0xE0 && lead < 0xF0) return 2;
  if (lead >= 0xF0 && lead < 0xF8) return 3;
  return 0;
}

void start(TtyInputFilter& f, State state, std::string_view held) {
  f.state = state;
  f.held = held;
}

void end_held(TtyInputFilter& f) {
  f.state = State::plain;
  f.held.clear();
}

// A byte outside any sequence.
void take_plain(TtyInputFilter& f, uint8_t b, std::string& out) {
  const bool continuation = b >= 0x80 && b < 0xC0;
  if (f.utf8_following > 0 && continuation) {
    --f.utf8_following;
    out += static_cast<char>(b);
    return;
  }
  f.utf8_following = 0;
  if (b == kEsc) return start(f, State::esc, "\x1b");
  if (b == kCsi) return start(f, State::sequence, "\x9b");
  if (b == kDcs || b == kOsc) return start(f, State::string, "");
  f.utf8_following = continuation_bytes(b);
  out += static_cast<char>(b);
}

void take(TtyInputFilter& f, uint8_t b, std::string& out) {
  switch (f.state) {
    case State::plain:
      return take_plain(f, b, out);
    case State::esc:
      // The Escs go on with what follows them ("Esc Esc [ A" is Alt+Up) or not at all: an Esc
      // handed on alone would make a sequence of the next bytes, whatever they are.
      if (b == kEsc) {
        if (f.held.size() < kMostEscapes) f.held += static_cast<char>(b);
        return;
      }
      if (b == '[') {
        f.state = State::sequence;
        f.held += '[';
        return;
      }
      if (b == ']') return start(f, State::string, "");
      if (b == kCsi || b == kDcs || b == kOsc) {
        end_held(f);  // no Esc goes on before what may be dropped
        return take_plain(f, b, out);
      }
      out += f.held;
      end_held(f);
      if (b == 'P') {
        out += 'p';
        return;
      }
      return take_plain(f, b, out);
    case State::sequence:
      if (b >= 0x40 && b <= 0x7E) {  // the final byte
        f.held += static_cast<char>(b);
        if (!marked(f.held) && !bad_numbers(f.held)) out += f.held;
        return end_held(f);
      }
      if (b >= 0x20 && b <= 0x3F && f.held.size() < kLongestSequence) {
        f.held += static_cast<char>(b);
        return;
      }
      // Broken off (by a control byte, or at its length): no key. The byte is read afresh.
      end_held(f);
      return take_plain(f, b, out);
    case State::string:
      if (b == kBel || b == kSt || f.held.size() >= kLongestString) return end_held(f);
      if (b == kEsc) {
        f.state = State::string_esc;
        return;
      }
      f.held += static_cast<char>(b);
      return;
    case State::string_esc:
      end_held(f);
      if (b == '\\') return;
      // Another sequence began: the string is given up on.
      start(f, State::esc, "\x1b");
      return take(f, b, out);
  }
}

}  // namespace

std::string filter_tty_input(TtyInputFilter& f, std::string_view bytes) {
  std::string out;
  for (const char c : bytes) take(f, static_cast<uint8_t>(c), out);
  return out;
}

std::string flush_tty_input(TtyInputFilter& f) {
  std::string out;
  if (f.state == State::esc || (f.state == State::sequence && !marked(f.held))) out = f.held;
  end_held(f);
  return out;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// Any key press as the page reports one: the input's first byte holds the modifiers (Shift, Ctrl,
// Alt, AltGraph, Num Lock), the next four the character (little-endian, any value), the rest the
// key's code. A key for the machine always has a key word; a character typed without Ctrl or Alt
// on a letter or digit key reaches the machine as that character, whatever the layout.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/web/web_keys.h"
#include "platform/cp437.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view code) {
  std::fprintf(stderr, "fuzz_web_keys: %s: %.*s\n", what, static_cast<int>(code.size()), code.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 5 || size > 64) return 0;
  pc::WebModifiers m;
  m.shift = data[0] & 1;
  m.ctrl = data[0] & 2;
  m.alt = data[0] & 4;
  m.alt_graph = data[0] & 8;
  m.num_lock = data[0] & 16;
  const char32_t character =
      static_cast<char32_t>(data[1] | data[2] << 8 | data[3] << 16 | uint32_t{data[4]} << 24);
  const std::string_view code(reinterpret_cast<const char*>(data) + 5, size - 5);
  const pc::WebKeyAction action = pc::web_key_action(code, character, m);
  using Kind = pc::WebKeyAction::Kind;
  if (action.kind == Kind::key && action.word == 0) fail("a key of no key word", code);
  if (action.kind != Kind::key && action.word != 0) fail("a key word on no key", code);
  const bool plain = !(m.ctrl && !m.alt_graph) && !(m.alt && !m.alt_graph);
  const bool typing_key =
      (code.size() == 4 && code.starts_with("Key")) || (code.size() == 6 && code.starts_with("Digit"));
  if (plain && typing_key && character > ' ' && character < 0x7F) {
    if (action.kind != Kind::key || (action.word & 0xFF) != character)
      fail("a typed character was lost", code);
  }
  return 0;
}

// SPDX-License-Identifier: MIT
// Any bytes as a terminal sends them (keys, escape sequences, mouse reports, UTF-8 or not), in
// reads of the sizes the input's first byte gives, through the front end's filter and libtermkey
// as the terminal front end decodes them, and turned into what the machine gets. A key for the machine always
// has a key word; a character typed alone reaches the machine as that character.
#include <termkey.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/frontend/tty_input_filter.h"
#include "host/frontend/tty_keys.h"
#include "platform/cp437.h"

namespace {

[[noreturn]] void fail(const char* what, long detail) {
  std::fprintf(stderr, "fuzz_tty_keys: %s: %ld\n", what, detail);
  std::abort();
}

void check_key(const TermKeyKey& key) {
  const pc::TtyInput input = pc::tty_input_for_key(key);
  if (input.kind == pc::TtyInput::Kind::key && input.word == 0) fail("a key of no key word", key.code.number);
  if (key.type == TERMKEY_TYPE_UNICODE && key.modifiers == 0 && key.code.codepoint > ' ' &&
      key.code.codepoint < 0x7F) {
    if (input.kind != pc::TtyInput::Kind::key || (input.word & 0xFF) != key.code.codepoint)
      fail("a typed character did not reach the machine", key.code.codepoint);
  }
}

// Every key the buffer holds; with `force`, a sequence cut short is taken as what it begins with,
// as the front end does once the escape wait is over.
void drain(TermKey* tk, bool force) {
  TermKeyKey key{};
  for (int n = 0; n < 4096; ++n) {
    const TermKeyResult result = force ? termkey_getkey_force(tk, &key) : termkey_getkey(tk, &key);
    if (result != TERMKEY_RES_KEY) return;
    check_key(key);
  }
}

// Into termkey's buffer, taking its keys as the front end does whenever it is full.
void push_all(TermKey* tk, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = termkey_push_bytes(tk, bytes.data(), bytes.size());
    if (taken == static_cast<std::size_t>(-1)) std::abort();
    bytes.remove_prefix(taken);
    drain(tk, taken == 0);
  }
  drain(tk, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static TermKey* const tk = [] {
    TermKey* made = termkey_new_abstract("xterm", pc::kTtyTermkeyFlags);
    if (made == nullptr) std::abort();
    pc::configure_termkey(made);
    return made;
  }();
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  pc::TtyInputFilter filter;
  for (std::size_t at = 1; at < size; at += piece) {
    push_all(tk, pc::filter_tty_input(
                     filter, {reinterpret_cast<const char*>(data) + at, std::min(piece, size - at)}));
  }
  push_all(tk, pc::flush_tty_input(filter));
  drain(tk, true);
  return 0;
}

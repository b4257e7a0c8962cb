// SPDX-License-Identifier: MIT
// Keys of the page: the browser's key codes (KeyboardEvent.code, the key's place whatever the
// layout) to the PC's key words, the page's own hotkeys (those of the window), and typed
// characters to code page 437.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

struct WebKeyAction {
  enum class Kind : uint8_t {
    none,  // not a key of the machine's (a bare modifier, a character code page 437 lacks)
    key,   // push `word`
    brk,   // Ctrl+Break (Ctrl+Pause, Ctrl+ScrollLock)
    fullscreen,
    screenshot,
    record,
    quit,
    release,  // Ctrl+F10: the keys go back to the page (as the window's Ctrl+F10 frees the mouse)
  };
  Kind kind = Kind::none;
  uint16_t word = 0;
};

struct WebModifiers {
  bool shift = false, ctrl = false, alt = false, alt_graph = false, num_lock = false;
};

// What a key press means. `code` is KeyboardEvent.code, `character` the Unicode character the
// key types (KeyboardEvent.key when it is one character; 0 otherwise).
WebKeyAction web_key_action(std::string_view code, char32_t character, WebModifiers modifiers);

}  // namespace pc

// SPDX-License-Identifier: MIT
// Keys of the window: SDL scan codes (the key's place, whatever the host's layout) to the PC's
// key words, the front end's own hotkeys, and typed text to code page 437.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

struct SdlKeyAction {
  enum class Kind : uint8_t {
    none,        // not the front end's: the typed text (SDL_TEXTINPUT) will carry it
    key,         // push `word`
    brk,         // Ctrl+Break
    fullscreen,  // Alt+Enter
    screenshot,  // Ctrl+F5
    record,      // Ctrl+Alt+F5 (also with Shift): start or stop recording the screen
    quit,        // Ctrl+F9
    capture,     // Ctrl+F10: mouse capture on or off
  };
  Kind kind = Kind::none;
  uint16_t word = 0;
};

// What a key press means. Keys that give a character without Ctrl or Alt return Kind::none: their
// character comes as text. `modifiers` are SDL's KMOD_ flags.
SdlKeyAction sdl_key_action(SDL_Scancode scancode, uint16_t modifiers);

// The key words of typed text (UTF-8): one per character that code page 437 has.
std::vector<uint16_t> sdl_text_key_words(std::string_view utf8);

}  // namespace pc

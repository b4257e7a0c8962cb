// SPDX-License-Identifier: MIT
#include "host/frontend/sdl_keys.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/host.h"

namespace pc {
namespace {

std::optional<PcKey> named_key(SDL_Scancode scancode, bool num_lock) {
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return PcKey::Enter;
    case SDL_SCANCODE_ESCAPE:
      return PcKey::Esc;
    case SDL_SCANCODE_TAB:
      return PcKey::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return PcKey::Backspace;
    case SDL_SCANCODE_UP:
      return PcKey::Up;
    case SDL_SCANCODE_DOWN:
      return PcKey::Down;
    case SDL_SCANCODE_LEFT:
      return PcKey::Left;
    case SDL_SCANCODE_RIGHT:
      return PcKey::Right;
    case SDL_SCANCODE_HOME:
      return PcKey::Home;
    case SDL_SCANCODE_END:
      return PcKey::End;
    case SDL_SCANCODE_PAGEUP:
      return PcKey::PgUp;
    case SDL_SCANCODE_PAGEDOWN:
      return PcKey::PgDn;
    case SDL_SCANCODE_INSERT:
      return PcKey::Ins;
    case SDL_SCANCODE_DELETE:
      return PcKey::Del;
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (scancode - SDL_SCANCODE_F1));
  }
  // The keypad without Num Lock is the cursor keypad; with it, its digits come as text.
  if (!num_lock) {
    switch (scancode) {
      case SDL_SCANCODE_KP_8:
        return PcKey::Up;
      case SDL_SCANCODE_KP_2:
        return PcKey::Down;
      case SDL_SCANCODE_KP_4:
        return PcKey::Left;
      case SDL_SCANCODE_KP_6:
        return PcKey::Right;
      case SDL_SCANCODE_KP_7:
        return PcKey::Home;
      case SDL_SCANCODE_KP_1:
        return PcKey::End;
      case SDL_SCANCODE_KP_9:
        return PcKey::PgUp;
      case SDL_SCANCODE_KP_3:
        return PcKey::PgDn;
      case SDL_SCANCODE_KP_0:
        return PcKey::Ins;
      case SDL_SCANCODE_KP_PERIOD:
        return PcKey::Del;
      default:
        break;
    }
  }
  return std::nullopt;
}

// The character a key gives on a US keyboard without Shift, for Ctrl and Alt combinations (which
// bring no text).
std::optional<uint8_t> us_character(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<uint8_t>('a' + (scancode - SDL_SCANCODE_A));
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1));
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_SPACE:
      return ' ';
    case SDL_SCANCODE_MINUS:
      return '-';
    case SDL_SCANCODE_EQUALS:
      return '=';
    case SDL_SCANCODE_LEFTBRACKET:
      return '[';
    case SDL_SCANCODE_RIGHTBRACKET:
      return ']';
    case SDL_SCANCODE_BACKSLASH:
      return '\\';
    case SDL_SCANCODE_SEMICOLON:
      return ';';
    case SDL_SCANCODE_APOSTROPHE:
      return '\'';
    case SDL_SCANCODE_GRAVE:
      return '`';
    case SDL_SCANCODE_COMMA:
      return ',';
    case SDL_SCANCODE_PERIOD:
      return '.';
    case SDL_SCANCODE_SLASH:
      return '/';
    default:
      return std::nullopt;
  }
}

SdlKeyAction key_action(std::optional<uint16_t> word) {
  if (!word) return {};
  return {SdlKeyAction::Kind::key, *word};
}

}  // namespace

SdlKeyAction sdl_key_action(SDL_Scancode scancode, uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // Right Alt is AltGr on many layouts, where it types characters: only left Alt combines with
  // ordinary keys; either Alt combines with the named keys.
  const bool left_alt = (modifiers & KMOD_LALT) != 0;
  const bool any_alt = (modifiers & KMOD_ALT) != 0;
  const bool only_ctrl = ctrl && !shift && !any_alt;

  if (only_ctrl && scancode == SDL_SCANCODE_F5) return {SdlKeyAction::Kind::screenshot};
  // Ctrl+Alt+F5 as DOS emulators have it; X and Wayland desktops keep Ctrl+Alt+F-keys for switching
  // consoles, so Ctrl+Alt+Shift+F5 does the same.
  if (ctrl && any_alt && scancode == SDL_SCANCODE_F5) return {SdlKeyAction::Kind::record};
  if (only_ctrl && scancode == SDL_SCANCODE_F9) return {SdlKeyAction::Kind::quit};
  if (only_ctrl && scancode == SDL_SCANCODE_F10) return {SdlKeyAction::Kind::capture};
  if (any_alt && !ctrl && scancode == SDL_SCANCODE_RETURN) return {SdlKeyAction::Kind::fullscreen};
  if (ctrl && (scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK)) {
    return {SdlKeyAction::Kind::brk};
  }

  if (const auto key = named_key(scancode, (modifiers & KMOD_NUM) != 0)) {
    return key_action(key_word(*key, {shift, ctrl, any_alt}));
  }
  if (ctrl || left_alt) {
    if (const auto character = us_character(scancode)) {
      return key_action(key_word_for_char(*character, {shift, ctrl, left_alt}));
    }
  }
  return {};
}

std::vector<uint16_t> sdl_text_key_words(std::string_view utf8) {
  std::vector<uint16_t> words;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next_utf8(utf8, pos);
    const auto character = unicode_to_cp437(c);
    if (!character || *character == 0) continue;
    if (const auto word = key_word_for_char(*character)) words.push_back(*word);
  }
  return words;
}

}  // namespace pc

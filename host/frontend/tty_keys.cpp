// SPDX-License-Identifier: MIT
#include "host/frontend/tty_keys.h"

#include <cstring>
#include <optional>

#include "platform/cp437.h"
#include "platform/host.h"

namespace pc {
namespace {

std::optional<PcKey> pc_key_for_sym(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:
      return PcKey::Backspace;
    case TERMKEY_SYM_TAB:
      return PcKey::Tab;
    case TERMKEY_SYM_ENTER:
      return PcKey::Enter;
    case TERMKEY_SYM_ESCAPE:
      return PcKey::Esc;
    case TERMKEY_SYM_SPACE:
      return PcKey::Space;
    case TERMKEY_SYM_UP:
      return PcKey::Up;
    case TERMKEY_SYM_DOWN:
      return PcKey::Down;
    case TERMKEY_SYM_LEFT:
      return PcKey::Left;
    case TERMKEY_SYM_RIGHT:
      return PcKey::Right;
    case TERMKEY_SYM_BEGIN:  // the keypad's 5 on some terminals: nothing on the PC
      return std::nullopt;
    case TERMKEY_SYM_FIND:
    case TERMKEY_SYM_HOME:
      return PcKey::Home;
    case TERMKEY_SYM_SELECT:
    case TERMKEY_SYM_END:
      return PcKey::End;
    case TERMKEY_SYM_INSERT:
      return PcKey::Ins;
    case TERMKEY_SYM_DELETE:
      return PcKey::Del;
    case TERMKEY_SYM_PAGEUP:
      return PcKey::PgUp;
    case TERMKEY_SYM_PAGEDOWN:
      return PcKey::PgDn;
    default:
      return std::nullopt;
  }
}

// Terminfo names the function keys with modifiers F13 and up, twelve to a modifier set
// (xterm: Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift): back to F1-F12 with the modifiers.
std::optional<PcKey> function_key(int number, KeyModifiers& mods) {
  if (number < 1 || number > 72) return std::nullopt;
  constexpr KeyModifiers kSets[] = {
      {false, false, false}, {true, false, false}, {false, true, false},
      {true, true, false},   {false, false, true}, {true, false, true},
  };
  const KeyModifiers& extra = kSets[(number - 1) / 12];
  mods.shift = mods.shift || extra.shift;
  mods.ctrl = mods.ctrl || extra.ctrl;
  mods.alt = mods.alt || extra.alt;
  return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (number - 1) % 12);
}

TtyInput key_input(std::optional<uint16_t> word) {
  if (!word) return {};
  return {TtyInput::Kind::key, *word};
}

}  // namespace

TtyInput tty_input_for_key(const TermKeyKey& key) {
  KeyModifiers mods;
  mods.shift = (key.modifiers & TERMKEY_KEYMOD_SHIFT) != 0;
  mods.alt = (key.modifiers & TERMKEY_KEYMOD_ALT) != 0;
  mods.ctrl = (key.modifiers & TERMKEY_KEYMOD_CTRL) != 0;
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE: {
      if (mods.ctrl && key.code.codepoint == '\\') return {TtyInput::Kind::brk, 0};
      // Shift is already in the character itself (A, !); a shifted letter is not Shift+a.
      mods.shift = false;
      const auto character = unicode_to_cp437(static_cast<char32_t>(key.code.codepoint));
      if (!character) return {};
      return key_input(key_word_for_char(*character, mods));
    }
    case TERMKEY_TYPE_FUNCTION: {
      const auto pc_key = function_key(key.code.number, mods);
      if (!pc_key) return {};
      if (*pc_key == PcKey::F9 && mods.ctrl && !mods.alt && !mods.shift) return {TtyInput::Kind::quit, 0};
      return key_input(key_word(*pc_key, mods));
    }
    case TERMKEY_TYPE_KEYSYM: {
      // The symbol as a number first: a value outside the enumeration is no key of ours.
      int sym = 0;
      std::memcpy(&sym, &key.code, sizeof sym);
      if (sym < 0 || sym >= TERMKEY_N_SYMS) return {};
      const auto pc_key = pc_key_for_sym(static_cast<TermKeySym>(sym));
      if (!pc_key) return {};
      return key_input(key_word(*pc_key, mods));
    }
    default:
      return {};
  }
}

void configure_termkey(TermKey* tk) {
  termkey_set_waittime(tk, kTtyEscapeWaitMs);
  termkey_set_canonflags(tk, termkey_get_canonflags(tk) | TERMKEY_CANON_DELBS);
}

}  // namespace pc

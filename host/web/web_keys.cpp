// SPDX-License-Identifier: MIT
#include "host/web/web_keys.h"

#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/host.h"

namespace pc {
namespace {

struct NamedCode {
  std::string_view code;
  PcKey key;
};

constexpr NamedCode kNamedKeys[] = {
    {"Enter", PcKey::Enter},
    {"NumpadEnter", PcKey::Enter},
    {"Escape", PcKey::Esc},
    {"Tab", PcKey::Tab},
    {"Backspace", PcKey::Backspace},
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PgUp},
    {"PageDown", PcKey::PgDn},
    {"Insert", PcKey::Ins},
    {"Delete", PcKey::Del},
};

// The keypad without Num Lock is the cursor keypad; with it, its digits come as characters.
constexpr NamedCode kCursorKeypad[] = {
    {"Numpad8", PcKey::Up},        {"Numpad2", PcKey::Down}, {"Numpad4", PcKey::Left},
    {"Numpad6", PcKey::Right},     {"Numpad7", PcKey::Home}, {"Numpad1", PcKey::End},
    {"Numpad9", PcKey::PgUp},      {"Numpad3", PcKey::PgDn}, {"Numpad0", PcKey::Ins},
    {"NumpadDecimal", PcKey::Del},
};

std::optional<PcKey> named_key(std::string_view code, bool num_lock) {
  for (const NamedCode& n : kNamedKeys) {
    if (n.code == code) return n.key;
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int number = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= 12) return static_cast<PcKey>(static_cast<int>(PcKey::F1) + number - 1);
    return std::nullopt;
  }
  if (!num_lock) {
    for (const NamedCode& n : kCursorKeypad) {
      if (n.code == code) return n.key;
    }
  }
  return std::nullopt;
}

// The character a key gives on a US keyboard without Shift, for Ctrl and Alt combinations (whose
// own character, if any, is the browser's idea of the layout and not what the PC saw).
std::optional<uint8_t> us_character(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<uint8_t>('a' + (code[3] - 'A'));
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return static_cast<uint8_t>(code[5]);
  }
  constexpr std::pair<std::string_view, char> kPunctuation[] = {
      {"Space", ' '},        {"Minus", '-'},      {"Equal", '='},     {"BracketLeft", '['},
      {"BracketRight", ']'}, {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},
      {"Backquote", '`'},    {"Comma", ','},      {"Period", '.'},    {"Slash", '/'},
  };
  for (const auto& [name, c] : kPunctuation) {
    if (name == code) return static_cast<uint8_t>(c);
  }
  return std::nullopt;
}

WebKeyAction key_action(std::optional<uint16_t> word) {
  if (!word) return {};
  return {WebKeyAction::Kind::key, *word};
}

}  // namespace

WebKeyAction web_key_action(std::string_view code, char32_t character, WebModifiers m) {
  // AltGr types characters on many layouts (browsers report it as Ctrl+Alt): it is no combination.
  const bool ctrl = m.ctrl && !m.alt_graph;
  const bool alt = m.alt && !m.alt_graph;
  const bool only_ctrl = ctrl && !m.shift && !alt;
  using Kind = WebKeyAction::Kind;

  if (only_ctrl && code == "F5") return {Kind::screenshot};
  if (ctrl && alt && code == "F5") return {Kind::record};
  if (only_ctrl && code == "F9") return {Kind::quit};
  if (only_ctrl && code == "F10") return {Kind::release};
  if (alt && !ctrl && (code == "Enter" || code == "NumpadEnter")) return {Kind::fullscreen};
  if (ctrl && (code == "Pause" || code == "ScrollLock" || code == "Cancel")) return {Kind::brk};

  if (const auto key = named_key(code, m.num_lock)) return key_action(key_word(*key, {m.shift, ctrl, alt}));
  if (ctrl || alt) {
    if (const auto c = us_character(code)) return key_action(key_word_for_char(*c, {m.shift, ctrl, alt}));
  }
  if (character == 0) return {};
  const auto c = unicode_to_cp437(character);
  if (!c || *c == 0) return {};
  return key_action(key_word_for_char(*c));
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// Key words of a US enhanced keyboard as the BIOS stores them: scan code high, character low.
#include <array>
#include <cctype>

#include "platform/devices/devices_internal.h"
#include "platform/devices/keys.h"

namespace pc {
namespace {

struct NamedKey {
  PcKey key;
  std::string_view name;
  // Key words plain, with Shift, with Ctrl, with Alt (0: the BIOS reports nothing).
  uint16_t plain, shift, ctrl, alt;
};

constexpr std::array<NamedKey, 28> kNamedKeys = {{
    {PcKey::Enter, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {PcKey::Esc, "Esc", 0x011B, 0x011B, 0x011B, 0x0100},
    {PcKey::Space, "Space", 0x3920, 0x3920, 0x3920, 0x3920},
    {PcKey::Tab, "Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {PcKey::Backspace, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {PcKey::Up, "Up", 0x4800, 0x4800, 0x8D00, 0x9800},
    {PcKey::Down, "Down", 0x5000, 0x5000, 0x9100, 0xA000},
    {PcKey::Left, "Left", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {PcKey::Right, "Right", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {PcKey::Home, "Home", 0x4700, 0x4700, 0x7700, 0x9700},
    {PcKey::End, "End", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {PcKey::PgUp, "PgUp", 0x4900, 0x4900, 0x8400, 0x9900},
    {PcKey::PgDn, "PgDn", 0x5100, 0x5100, 0x7600, 0xA100},
    {PcKey::Ins, "Ins", 0x5200, 0x5200, 0x9200, 0xA200},
    {PcKey::Del, "Del", 0x5300, 0x5300, 0x9300, 0xA300},
    {PcKey::F1, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {PcKey::F2, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {PcKey::F3, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {PcKey::F4, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {PcKey::F5, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {PcKey::F6, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {PcKey::F7, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {PcKey::F8, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {PcKey::F9, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {PcKey::F10, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {PcKey::F11, "F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {PcKey::F12, "F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {PcKey::Break, "Break", 0, 0, 0, 0},
}};

// Scan codes of the printable ASCII characters (20h-7Eh); a shifted character has the scan code
// of its key.
constexpr std::array<uint8_t, 95> kCharScan = [] {
  std::array<uint8_t, 95> t{};
  auto set = [&t](std::string_view chars, uint8_t first) {
    for (char c : chars) t[static_cast<uint8_t>(c) - 0x20] = first++;
  };
  set("1234567890-=", 0x02);
  set("!@#$%^&*()_+", 0x02);
  set("qwertyuiop[]", 0x10);
  set("QWERTYUIOP{}", 0x10);
  set("asdfghjkl;'`", 0x1E);
  set("ASDFGHJKL:\"~", 0x1E);
  set("\\zxcvbnm,./", 0x2B);
  set("|ZXCVBNM<>?", 0x2B);
  set(" ", 0x39);
  return t;
}();

constexpr uint16_t word_of(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

bool is_letter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<uint16_t> alt_word(uint8_t c) {
  if (c == ' ') return 0x3920;
  const uint8_t scan = kCharScan[c - 0x20];
  // The digit row with Alt has codes of its own: Alt+1 is 7800h up to Alt+= at 8300h.
  if (scan >= 0x02 && scan <= 0x0D) return word_of(static_cast<uint8_t>(0x76 + scan), 0);
  return word_of(scan, 0);
}

std::optional<uint16_t> ctrl_word(uint8_t c) {
  if (is_letter(c)) return word_of(kCharScan[c - 0x20], static_cast<uint8_t>(c & 0x1F));
  switch (c) {
    case ' ':
      return 0x3920;
    case '[':
    case '{':
      return 0x1A1B;
    case ']':
    case '}':
      return 0x1B1D;
    case '\\':
    case '|':
      return 0x2B1C;
    case '-':
    case '_':
      return 0x0C1F;
    case '2':
    case '@':
      return 0x0300;
    case '6':
    case '^':
      return 0x071E;
    default:
      return std::nullopt;
  }
}

// Control characters typed as such: the key that makes them.
std::optional<uint16_t> control_char_word(uint8_t c, KeyModifiers modifiers) {
  switch (c) {
    case 0x0D:
      return key_word(PcKey::Enter, modifiers);
    case 0x0A:
      return modifiers.alt ? key_word(PcKey::Enter, modifiers) : 0x1C0A;
    case 0x09:
      return key_word(PcKey::Tab, modifiers);
    case 0x08:
      return key_word(PcKey::Backspace, modifiers);
    case 0x1B:
      return key_word(PcKey::Esc, modifiers);
    case 0x7F:
      return 0x0E7F;
    case 0x00:
      return 0x0300;
    case 0x1C:
      return 0x2B1C;
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    default:
      return ctrl_word(static_cast<uint8_t>(c | 0x40));  // 01h-1Ah: Ctrl+letter
  }
}

}  // namespace

std::optional<uint16_t> key_word(PcKey key, KeyModifiers modifiers) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.key != key) continue;
    const uint16_t w = modifiers.alt ? k.alt : modifiers.ctrl ? k.ctrl : modifiers.shift ? k.shift : k.plain;
    if (w == 0) return std::nullopt;
    return w;
  }
  return std::nullopt;
}

std::optional<uint16_t> key_word_for_char(uint8_t character, KeyModifiers modifiers) {
  const uint8_t c = character;
  if (c < 0x20 || c == 0x7F) return control_char_word(c, modifiers);
  if (c >= 0x80) {
    // Not on a US keyboard: typed as Alt with the keypad digits, which gives no scan code.
    if (modifiers.alt || modifiers.ctrl) return std::nullopt;
    return word_of(0, c);
  }
  if (modifiers.alt) return alt_word(c);
  if (modifiers.ctrl) return ctrl_word(c);
  const uint8_t shown = (modifiers.shift && c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c;
  return word_of(kCharScan[c - 0x20], shown);
}

// Other names people give the same keys.
// (Pause alone types nothing a program can read; Ctrl+Break is the tape's word for that key.)
constexpr std::array<std::pair<std::string_view, PcKey>, 6> kKeyAliases = {{
    {"Escape", PcKey::Esc},
    {"Return", PcKey::Enter},
    {"PageUp", PcKey::PgUp},
    {"PageDown", PcKey::PgDn},
    {"Insert", PcKey::Ins},
    {"Delete", PcKey::Del},
}};

std::optional<PcKey> key_from_name(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (same_name(k.name, name)) return k.key;
  }
  for (const auto& [alias, key] : kKeyAliases) {
    if (same_name(alias, name)) return key;
  }
  return std::nullopt;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<std::string_view> key_names() {
  std::vector<std::string_view> names;
  for (const NamedKey& k : kNamedKeys) names.push_back(k.name);
  for (const auto& alias : kKeyAliases) names.push_back(alias.first);
  return names;
}

bool is_extended_only(uint16_t key_word) {
  const uint8_t scan = static_cast<uint8_t>(key_word >> 8);
  const uint8_t character = static_cast<uint8_t>(key_word & 0xFF);
  if (scan >= 0x85) return true;  // F11, F12, and the Ctrl and Alt combinations added with them
  if (character != 0) return false;
  switch (scan) {
    case 0x01:
    case 0x0E:
    case 0x1A:
    case 0x1B:
    case 0x1C:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2B:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x37:
    case 0x4A:
    case 0x4C:
    case 0x4E:
      return true;  // Alt with Esc, Backspace, Enter, punctuation and keypad keys
    default:
      return false;
  }
}

}  // namespace pc

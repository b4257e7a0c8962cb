// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/devices/keys.h"
#include "platform/key_codes.h"

namespace pc {
namespace {

constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};

struct NamedCase {
  PcKey key;
  KeyModifiers modifiers;
  uint16_t word;
};

// The programs' names of keys are the words the keyboard puts in the buffer: the character in
// the low byte, or the scan code of an extended key in the high byte.
TEST(KeyCodes, TheProgramsNamesAreTheKeyboardsWords) {
  const struct {
    PcKey key;
    KeyModifiers modifiers;
    uint8_t scan, character;
  } cases[] = {
      {PcKey::Backspace, {}, 0, kBackspace},
      {PcKey::Tab, {}, 0, kTab},
      {PcKey::Enter, {}, 0, kEnter},
      {PcKey::Esc, {}, 0, kEsc},
      {PcKey::Space, {}, 0, kSpace},
      {PcKey::F1, {}, kScanF1, 0},
      {PcKey::F2, {}, kScanF2, 0},
      {PcKey::F3, {}, kScanF3, 0},
      {PcKey::F4, {}, kScanF4, 0},
      {PcKey::F5, {}, kScanF5, 0},
      {PcKey::F6, {}, kScanF6, 0},
      {PcKey::F7, {}, kScanF7, 0},
      {PcKey::F8, {}, kScanF8, 0},
      {PcKey::F9, {}, kScanF9, 0},
      {PcKey::F10, {}, kScanF10, 0},
      {PcKey::Home, {}, kScanHome, 0},
      {PcKey::Up, {}, kScanUp, 0},
      {PcKey::PgUp, {}, kScanPgUp, 0},
      {PcKey::Left, {}, kScanLeft, 0},
      {PcKey::Right, {}, kScanRight, 0},
      {PcKey::End, {}, kScanEnd, 0},
      {PcKey::Down, {}, kScanDown, 0},
      {PcKey::PgDn, {}, kScanPgDn, 0},
      {PcKey::F10, kAlt, kScanAltF10, 0},
      {PcKey::Home, kCtrl, kScanCtrlHome, 0},
  };
  for (const auto& c : cases) {
    const std::optional<uint16_t> word = key_word(c.key, c.modifiers);
    ASSERT_TRUE(word.has_value());
    if (c.character != 0) {
      EXPECT_EQ(*word & 0xFF, c.character);
    } else {
      EXPECT_EQ(*word, extended_key_word(c.scan));
    }
  }
}

TEST(KeyCodes, NamedKeysAndTheirVariants) {
  const NamedCase cases[] = {
      {PcKey::Up, {}, 0x4800},
      {PcKey::Down, {}, 0x5000},
      {PcKey::Left, {}, 0x4B00},
      {PcKey::Right, {}, 0x4D00},
      {PcKey::Home, {}, 0x4700},
      {PcKey::End, {}, 0x4F00},
      {PcKey::PgUp, {}, 0x4900},
      {PcKey::PgDn, {}, 0x5100},
      {PcKey::Ins, {}, 0x5200},
      {PcKey::Del, {}, 0x5300},
      {PcKey::Enter, {}, 0x1C0D},
      {PcKey::Esc, {}, 0x011B},
      {PcKey::Space, {}, 0x3920},
      {PcKey::Tab, {}, 0x0F09},
      {PcKey::Backspace, {}, 0x0E08},
      {PcKey::F1, {}, 0x3B00},
      {PcKey::F10, {}, 0x4400},
      {PcKey::F11, {}, 0x8500},
      {PcKey::F12, {}, 0x8600},
      {PcKey::F1, kShift, 0x5400},
      {PcKey::F10, kShift, 0x5D00},
      {PcKey::F1, kCtrl, 0x5E00},
      {PcKey::F10, kCtrl, 0x6700},
      {PcKey::F1, kAlt, 0x6800},
      {PcKey::F10, kAlt, 0x7100},
      {PcKey::F12, kAlt, 0x8C00},
      {PcKey::Home, kCtrl, 0x7700},
      {PcKey::End, kCtrl, 0x7500},
      {PcKey::PgUp, kCtrl, 0x8400},
      {PcKey::PgDn, kCtrl, 0x7600},
      {PcKey::Left, kCtrl, 0x7300},
      {PcKey::Right, kCtrl, 0x7400},
      {PcKey::Up, kAlt, 0x9800},
      {PcKey::Tab, kShift, 0x0F00},
      {PcKey::Enter, kCtrl, 0x1C0A},
      {PcKey::Backspace, kCtrl, 0x0E7F},
      {PcKey::Up, kShift, 0x4800},
      {PcKey::Home, {true, true, false}, 0x7700},  // Ctrl wins over Shift
      {PcKey::F10, {false, true, true}, 0x7100},   // and Alt over Ctrl
  };
  for (const auto& c : cases) {
    const auto word = key_word(c.key, c.modifiers);
    ASSERT_TRUE(word.has_value()) << static_cast<int>(c.key);
    EXPECT_EQ(*word, c.word) << static_cast<int>(c.key) << " shift " << c.modifiers.shift << " ctrl "
                             << c.modifiers.ctrl << " alt " << c.modifiers.alt;
  }
  EXPECT_FALSE(key_word(PcKey::Break).has_value());
  EXPECT_FALSE(key_word(PcKey::Break, kCtrl).has_value());
}

TEST(KeyCodes, CursorAndFunctionKeysAreCharacterZeroInEveryVariant) {
  const PcKey keys[] = {PcKey::Up,   PcKey::Down, PcKey::Left, PcKey::Right, PcKey::Home, PcKey::End,
                        PcKey::PgUp, PcKey::PgDn, PcKey::Ins,  PcKey::Del,   PcKey::F1,   PcKey::F2,
                        PcKey::F3,   PcKey::F4,   PcKey::F5,   PcKey::F6,    PcKey::F7,   PcKey::F8,
                        PcKey::F9,   PcKey::F10,  PcKey::F11,  PcKey::F12};
  const KeyModifiers variants[] = {{}, kShift, kCtrl, kAlt};
  for (PcKey key : keys) {
    for (const auto& mods : variants) {
      const auto word = key_word(key, mods);
      ASSERT_TRUE(word.has_value()) << static_cast<int>(key);
      EXPECT_EQ(*word & 0xFF, 0) << static_cast<int>(key);
      EXPECT_NE(*word >> 8, 0) << static_cast<int>(key);
    }
  }
}

struct CharCase {
  uint8_t character;
  KeyModifiers modifiers;
  std::optional<uint16_t> word;
};

TEST(KeyCodes, TypedCharacters) {
  const CharCase cases[] = {
      {'H', {}, 0x2348},          {'h', {}, 0x2368},          {'h', kShift, 0x2348}, {'P', {}, 0x1950},
      {'p', {}, 0x1970},          {'q', {}, 0x1071},          {'1', {}, 0x0231},     {'!', {}, 0x0221},
      {'0', {}, 0x0B30},          {' ', {}, 0x3920},          {',', {}, 0x332C},     {'\\', {}, 0x2B5C},
      {'~', {}, 0x297E},          {'?', {}, 0x353F},          {'"', {}, 0x2822},     {'\r', {}, 0x1C0D},
      {'\t', {}, 0x0F09},         {'\t', kShift, 0x0F00},     {0x1B, {}, 0x011B},    {0x08, {}, 0x0E08},
      {'c', kCtrl, 0x2E03},       {'C', kCtrl, 0x2E03},       {0x03, {}, 0x2E03},    {'[', kCtrl, 0x1A1B},
      {'x', kAlt, 0x2D00},        {'X', kAlt, 0x2D00},        {'1', kAlt, 0x7800},   {'9', kAlt, 0x8000},
      {'0', kAlt, 0x8100},        {'=', kAlt, 0x8300},        {0xA0, {}, 0x00A0},    {0x82, {}, 0x0082},
      {';', kCtrl, std::nullopt}, {0xA0, kAlt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_word_for_char(c.character, c.modifiers), c.word) << "character " << int(c.character);
  }
}

TEST(KeyCodes, NamesAsWritten) {
  const std::pair<const char*, PcKey> names[] = {
      {"Enter", PcKey::Enter},
      {"Esc", PcKey::Esc},
      {"Space", PcKey::Space},
      {"Tab", PcKey::Tab},
      {"Backspace", PcKey::Backspace},
      {"Up", PcKey::Up},
      {"Down", PcKey::Down},
      {"Left", PcKey::Left},
      {"Right", PcKey::Right},
      {"Home", PcKey::Home},
      {"End", PcKey::End},
      {"PgUp", PcKey::PgUp},
      {"PgDn", PcKey::PgDn},
      {"Ins", PcKey::Ins},
      {"Del", PcKey::Del},
      {"F1", PcKey::F1},
      {"F9", PcKey::F9},
      {"F10", PcKey::F10},
      {"F12", PcKey::F12},
      {"Break", PcKey::Break},
  };
  for (const auto& [name, key] : names) EXPECT_EQ(key_from_name(name), key) << name;
  // Without regard to case, and under the other names people give the keys.
  const std::pair<const char*, PcKey> also[] = {
      {"up", PcKey::Up},   {"ENTER", PcKey::Enter},   {"Pgup", PcKey::PgUp},    {"Escape", PcKey::Esc},
      {"esc", PcKey::Esc}, {"pagedown", PcKey::PgDn}, {"Return", PcKey::Enter}, {"f10", PcKey::F10}};
  for (const auto& [name, key] : also) EXPECT_EQ(key_from_name(name), key) << name;
  for (const char* wrong : {"F13", "F0", "", "Escap", "Up2"}) {
    EXPECT_FALSE(key_from_name(wrong).has_value()) << wrong;
  }
}

}  // namespace
}  // namespace pc

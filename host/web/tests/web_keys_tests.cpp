// SPDX-License-Identifier: MIT
// The page's keys: the browser's key codes and characters to the PC's key words and the page's
// hotkeys, as the window has them.
#include <gtest/gtest.h>

#include <string_view>

#include "host/web/web_keys.h"

namespace pc {
namespace {

using Kind = WebKeyAction::Kind;

struct KeyCase {
  std::string_view code;
  char32_t character;
  WebModifiers modifiers;
  Kind kind;
  uint16_t word;
};

constexpr WebModifiers kNone{};
constexpr WebModifiers kShift{.shift = true};
constexpr WebModifiers kCtrl{.ctrl = true};
constexpr WebModifiers kAlt{.alt = true};
constexpr WebModifiers kCtrlAlt{.ctrl = true, .alt = true};
constexpr WebModifiers kAltGraph{.ctrl = true, .alt = true, .alt_graph = true};
constexpr WebModifiers kNumLock{.num_lock = true};

const KeyCase kCases[] = {
    {"KeyA", U'a', kNone, Kind::key, 0x1E61},
    {"KeyA", U'A', kShift, Kind::key, 0x1E41},
    {"KeyQ", U'q', kCtrl, Kind::key, 0x1011},  // Ctrl+Q: its control code
    {"KeyX", U'x', kAlt, Kind::key, 0x2D00},   // Alt+X: character 0 and the scan code
    {"Digit2", U'2', kNone, Kind::key, 0x0332},
    {"Space", U' ', kNone, Kind::key, 0x3920},
    {"Enter", 0, kNone, Kind::key, 0x1C0D},
    {"Escape", 0, kNone, Kind::key, 0x011B},
    {"F1", 0, kNone, Kind::key, 0x3B00},
    {"F10", 0, kAlt, Kind::key, 0x7100},
    {"ArrowUp", 0, kNone, Kind::key, 0x4800},
    {"PageDown", 0, kNone, Kind::key, 0x5100},
    {"Home", 0, kCtrl, Kind::key, 0x7700},
    {"End", 0, kNone, Kind::key, 0x4F00},
    {"Numpad8", U'8', kNone, Kind::key, 0x4800},     // the cursor keypad without Num Lock
    {"Numpad8", U'8', kNumLock, Kind::key, 0x0938},  // with it, the digit (its scan as the row's)
    {"KeyO", U'ö', kNone, Kind::key, 0x0094},        // a character of code page 437 a layout types
    {"KeyQ", U'@', kAltGraph, Kind::key, 0x0340},    // AltGr types, it combines nothing
    {"Pause", 0, kCtrl, Kind::brk, 0},
    {"ScrollLock", 0, kCtrl, Kind::brk, 0},
    {"Enter", 0, kAlt, Kind::fullscreen, 0},
    {"F5", 0, kCtrl, Kind::screenshot, 0},
    {"F5", 0, kCtrlAlt, Kind::record, 0},
    {"F9", 0, kCtrl, Kind::quit, 0},
    {"F10", 0, kCtrl, Kind::release, 0},
    {"ShiftLeft", 0, kShift, Kind::none, 0},  // a bare modifier
    {"KeyE", U'€', kNone, Kind::none, 0},     // a character code page 437 lacks
};

TEST(WebKeys, BrowserKeysBecomeThePcsKeyWords) {
  for (const KeyCase& c : kCases) {
    const WebKeyAction action = web_key_action(c.code, c.character, c.modifiers);
    EXPECT_EQ(action.kind, c.kind) << c.code;
    if (c.kind == Kind::key) {
      EXPECT_EQ(action.word, c.word) << c.code << " gives " << std::hex << action.word;
    }
  }
}

}  // namespace
}  // namespace pc

// SPDX-License-Identifier: MIT
// PC key codes of a US keyboard, and the BIOS keyboard buffer as front ends and the key tape fill it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {

enum class PcKey : uint8_t {
  Enter,
  Esc,
  Space,
  Tab,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Break
};

struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false;
};

// The key word (scan code in the high byte, character in the low byte) int 16h returns for a
// named key with modifiers: arrows, page keys, Home, End, Ins, Del and F1-F12 come as character 0
// with their scan code (Alt+F10 is 7100h, Ctrl+Home 7700h). Empty for a combination the BIOS
// does not report. Ctrl+Break has no key word: see keyboard_break.
std::optional<uint16_t> key_word(PcKey key, KeyModifiers modifiers = {});

// The key word of a typed character (code page 437) on a US keyboard, with its scan code; with
// Ctrl a letter gives its control code, with Alt a letter or digit gives character 0 and the scan.
std::optional<uint16_t> key_word_for_char(uint8_t character, KeyModifiers modifiers = {});

// "PgUp", "F10", "Enter", ... as named in the key tape.
// Names are matched without regard to case; "Escape", "Return", "PageUp", "PageDown", "Insert",
// "Delete" and "Pause" are taken too.
std::optional<PcKey> key_from_name(std::string_view name);

// Every name key_from_name takes, in its usual spelling.
std::vector<std::string_view> key_names();

// Two names equal without regard to (ASCII) case.
bool same_name(std::string_view a, std::string_view b);

// Front ends and the key tape put keys in the BIOS buffer (safe from the front-end thread).
// Returns false when the buffer is full (the PC would beep).
bool keyboard_push(uint16_t key_word);
// Ctrl+Break: empties the buffer and raises the break at the running program's next safe point.
void keyboard_break();
bool keyboard_empty();

// Mouse buttons and position from the front end (0 left, 1 right).
void mouse_button(int button, bool pressed);
void mouse_move(int x, int y);

enum class PrinterStatus : uint8_t { online, off, paper_out };
void set_printer_status(PrinterStatus status);

// A beep of the speaker: logged as an event and counted for the front ends to sound.
void speaker_beep();

}  // namespace pc

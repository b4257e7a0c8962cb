// SPDX-License-Identifier: MIT
// The one port between the machine and its front ends, in the manner of a game engine's backend
// interface: a frame source (the change counter and a render into a buffer), an input sink (keys,
// the break key, the mouse with its range, the printer's state, quitting) and an audio pull. A
// front end reaches the machine's state through this alone; besides it, it reads only the kinds
// the machine's options name (machine/options.h: DisplayKind), the folder of the executable
// (machine/program_folder.h, where the window's module lies) and the code page (cp437.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices/keys.h"   // the PC's key words and the printer states
#include "platform/video/picture.h"  // the display as an RGB picture

namespace pc {

// A text mode's screen, for a front end that shows characters rather than pixels.
struct TextScreen {
  int columns = 80, rows = 25;
  std::vector<uint8_t> characters, attributes;  // row by row, code page 437
  uint32_t colours[16] = {};                    // 0xRRGGBB of each text colour number
  bool blink_enabled = true;                    // attribute bit 7 blinks (else: bright background)
  bool blink_on = true;                         // the phase of the blink now
  bool cursor_visible = false;                  // the BIOS cursor of the active page
  int cursor_col = 0, cursor_row = 0;
  bool cursor_block = false;  // a tall cursor; else an underline
};

namespace host {

// Which blinking the caller shows itself: a terminal blinks its own cursor, a window draws it.
enum class Blink : uint8_t { cells, cells_and_cursor };

// The frame source. `frame_changes` moves with every write that can change what is shown and,
// while something on the screen blinks, with each half period of the blink (267 ms); a front end
// redraws when it moved and at no other time. `next_blink_ms` is the time to the blink's next move
// (-1 while nothing blinks), so a still picture costs no wake-ups.
uint64_t frame_changes(Blink blink);
int next_blink_ms(Blink blink);
bool frame_is_text();
void render_frame(Picture& out);
void read_text_screen(TextScreen& out);

// Sleeping until the program changes something, rather than looking now and then. A front end
// reads `frame_wake_count` before its last look at its own state (the program's end included),
// then `wait_for_change` returns true once the picture has moved past `seen_changes` (a count of
// frame_changes; its blink half is the caller's to time), a beep was asked for since `seen_beeps`,
// or `wake_frame_waiters` was called, since that count; false after `timeout_ms` without one (a
// negative `timeout_ms` waits for as long as it takes). The program passes the word on at its next
// safe point or wait: a timer tick late at worst on the real clock. On the virtual clock a long
// computation passes no such point until it waits, so a front end that wants to see its drawing
// as it goes looks now and then (`clock_is_virtual`).
uint32_t frame_wake_count();
bool wait_for_change(uint64_t seen_changes, uint32_t seen_beeps, uint32_t wake_count, int timeout_ms);
void wake_frame_waiters();
bool clock_is_virtual();

// The input sink. push_key returns false when the BIOS buffer is full (the PC would beep).
bool push_key(uint16_t key_word);
void press_break();
struct MouseRange {
  int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
};
MouseRange mouse_range();
void mouse_position(int& x, int& y);
void move_mouse(int x, int y);
void press_mouse(int button, bool pressed);  // 0 left, 1 right
void set_printer(PrinterStatus status);
void request_quit(int exit_code);  // the machine quits: every program ends with this code

// Whether the program waits for input and does nothing else (for a while of machine time).
bool program_waits();
// The DOS name of the innermost program running (empty when none), for a front end that offers
// each program's keys first.
std::string running_program();

// Beeps of the speaker so far, for the front end to sound the new ones.
uint32_t beeps();

// The screen recorder: whether a recording is under way, and the window's hotkey, which starts one
// into `path` or ends the one under way (served by the running program at its next safe point).
bool recording();
// The host folders the machine's drives map, so a front end can keep its own files out of them.
std::vector<std::string> drive_roots();
void toggle_recording(const std::string& path);

// Writes a picture as a PNG file (screenshots). False with errno set on failure.
bool write_picture_png(const Picture& picture, const std::string& path);

// The audio pull: the front end says whether it can play sound (programs stay silent without),
// then takes the program's stereo frames at kAudioRate; returns how many it got. While no program
// plays, what the ring holds is dropped.
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;  // interleaved left, right; signed 16-bit
void set_sound_available(bool available);
uint32_t pull_audio(int16_t* out, uint32_t frames);
// Whether a program plays into the ring now; its start wakes a front end that waits for a change.
bool sound_playing();

}  // namespace host
}  // namespace pc

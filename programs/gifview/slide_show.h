// SPDX-License-Identifier: MIT
// Slide shows: a script of picture names and a time per picture, shown over and over until a key,
// each next picture decoded into the off-screen buffer while the current one is on the screen.
#pragma once

#include <cstdint>

namespace gifview {

// Only this much of a script is read.
inline constexpr uint16_t kScriptBytes = 5000;
inline constexpr uint16_t kDefaultSlideSeconds = 5;

// One picture name of a script: 13 characters and NUL.
struct SlideName {
  char text[14];
};

// The runs of bytes above 0x20 in the script text, up to its end mark: never fewer than its names.
uint16_t count_script_words(const uint8_t* text, uint16_t size);

// Reads the script text into at most `slot_count` names, in script order; `seconds` becomes the
// time of the last "D" line (at least 1), or stays as it is without one. Returns the names taken.
uint16_t parse_slide_script(const uint8_t* text, uint16_t size, SlideName* slots, uint16_t slot_count,
                            uint16_t& seconds);

// The slide show of a script (".sld" when the name has none): the last view result, or -5 when
// there is no memory for the script. A script that cannot be opened ends the program.
int script_slide_show(const char* script_name);

// The machine's clock in timer ticks (18.2 a second), for timing the pictures.
uint32_t slide_clock();

// One change of picture: decodes `path` into the off-screen buffer while the screen stays, waits
// until `seconds` have passed since `started` (slide_clock), then shows it. A key read on the way
// sets `stop`. Returns the decoding result; nothing is shown when it is negative.
int show_next_slide(const char* path, uint16_t seconds, uint32_t started, bool& stop);

}  // namespace gifview

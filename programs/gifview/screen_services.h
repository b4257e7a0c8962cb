// SPDX-License-Identifier: MIT
// Small services of the viewer: text over the graphics screen through the video BIOS, answers
// from the keyboard, text written straight into text memory, and DOS memory blocks.
#pragma once

#include <cstdint>

namespace gifview {

void set_video_mode(uint16_t mode, uint16_t extra);
void set_cursor(uint8_t row, uint8_t column);
uint16_t get_cursor();  // row in the high byte, column in the low byte
void hide_cursor(bool hidden);
void put_char_repeat(uint8_t character, uint8_t colour, uint16_t count);
void draw_text(uint8_t row, uint8_t column, uint8_t colour, const char* text);
char ask_yes_no(uint8_t row, uint8_t column, const char* text);
void read_line(char* buffer, uint8_t colour, int maximum);
void write_text_direct(uint8_t row, uint8_t column, uint8_t attribute, const char* text);
void clear_text_screen();

uint16_t dos_alloc(uint16_t paragraphs);  // the block's segment, 0 on failure
int dos_free(uint16_t segment);           // -1 when DOS reports error 7 or 9
uint16_t dos_largest_block();             // paragraphs
uint16_t dos_read(void* buffer, uint16_t count, uint16_t handle);

// The largest block the program's own heap can still give, in bytes.
uint16_t heap_largest_block();

// One key without echo: a character, or 0x100 + scan code for an extended key.
int read_key();
inline constexpr int kExtended = 0x100;
// The bell: character 7 to standard output.
void beep();

}  // namespace gifview

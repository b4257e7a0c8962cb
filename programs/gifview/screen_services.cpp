// SPDX-License-Identifier: MIT
#include "programs/gifview/screen_services.h"

#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/key_codes.h"
#include "platform/pc.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

pc::Registers video_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::int86(0x10, r);
  return r;
}

}  // namespace

void set_video_mode(uint16_t mode, uint16_t extra) {
  video_call(mode & 0xFF, extra);
}

void set_cursor(uint8_t row, uint8_t column) {
  video_call(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column));
}

uint16_t get_cursor() {
  return video_call(0x0300).dx;
}

void hide_cursor(bool hidden) {
  const pc::Registers shape = video_call(0x0300);
  const uint16_t cx = hidden ? (shape.cx | 0x2000) : (shape.cx & ~0x2000);
  video_call(0x0100, 0, cx);
}

void put_char_repeat(uint8_t character, uint8_t colour, uint16_t count) {
  video_call(0x0A00 | character, colour, count);
}

void draw_text(uint8_t row, uint8_t column, uint8_t colour, const char* text) {
  for (; *text; ++text, ++column) {
    set_cursor(row, column);
    put_char_repeat(static_cast<uint8_t>(*text), colour, 1);
  }
}

static int upper(int key) {
  return key >= 'a' && key <= 'z' ? key - 32 : key;
}

char ask_yes_no(uint8_t row, uint8_t column, const char* text) {
  PictureState& pic = viewer().pic;
  const uint8_t colour = static_cast<uint8_t>(pic.text_color);
  draw_text(row, column, colour, text);
  for (;;) {
    const int key = upper(read_key());
    if (key == 'Y' || key == 'N') {
      put_char_repeat(static_cast<uint8_t>(key), colour, 1);
      return static_cast<char>(key);
    }
    if (key < kExtended) put_char_repeat(static_cast<uint8_t>(key), colour, 1);
  }
}

void read_line(char* buffer, uint8_t colour, int maximum) {
  const uint16_t at = get_cursor();
  const uint8_t row = static_cast<uint8_t>(at >> 8);
  uint8_t column = static_cast<uint8_t>(at);
  int taken = 0;
  for (;;) {
    const int key = read_key();
    if (key == pc::kEnter) break;
    if (key >= kExtended) continue;
    if (key == pc::kBackspace) {
      if (taken == 0) continue;
      --taken;
      set_cursor(row, --column);
      put_char_repeat(' ', colour, 1);
      continue;
    }
    if (taken >= maximum) continue;
    put_char_repeat(static_cast<uint8_t>(key), colour, 1);
    set_cursor(row, ++column);
    buffer[taken++] = static_cast<char>(key);
  }
  buffer[taken] = 0;
}

void write_text_direct(uint8_t row, uint8_t column, uint8_t attribute, const char* text) {
  uint16_t offset = static_cast<uint16_t>(row * 160 + column * 2);
  for (; *text; ++text, offset += 2) {
    pc::pokeb(0xB800, offset, static_cast<uint8_t>(*text));
    pc::pokeb(0xB800, offset + 1, attribute);
  }
}

void clear_text_screen() {
  set_cursor(0, 0);
  video_call(0x0920, 0x0006, 2000);
}

uint16_t dos_alloc(uint16_t paragraphs) {
  uint16_t segment = 0, largest = 0;
  return pc::dos_allocate(paragraphs, segment, largest) == 0 ? segment : 0;
}

int dos_free(uint16_t segment) {
  const uint16_t error = pc::dos_free(segment);
  return error == 7 || error == 9 ? -1 : 0;
}

uint16_t dos_largest_block() {
  uint16_t segment = 0, largest = 0;
  if (pc::dos_allocate(0xFFFF, segment, largest) == 0) {
    pc::dos_free(segment);
    return 0xFFFF;
  }
  return largest;
}

uint16_t dos_read(void* buffer, uint16_t count, uint16_t handle) {
  uint16_t done = 0;
  pc::dos_read(handle, buffer, count, done);
  return done;
}

uint16_t heap_largest_block() {
  // The heap says only yes or no; find the edge between them.
  uint32_t low = 0, high = 0xFFFF;
  while (low < high) {
    const uint32_t mid = (low + high + 1) / 2;
    void* block = pc::near_malloc(mid);
    if (block) {
      pc::near_free(block);
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return static_cast<uint16_t>(low);
}

int read_key() {
  const uint8_t c = pc::dos_read_key();
  if (c != 0) return c;
  return kExtended + pc::dos_read_key();
}

void beep() {
  pc::dos_put_char(7);
}

}  // namespace gifview

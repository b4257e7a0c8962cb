// SPDX-License-Identifier: MIT
#include "programs/gifview/slide_show.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/gifview/entry.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint8_t kCr = 0x0D, kLf = 0x0A;

// A line ends with CR (CR LF: the LF then lies between entries), or with LF alone, as a script
// written on Linux has it.
bool ends_line(uint8_t c) {
  return c == kCr || c == kLf;
}
constexpr uint32_t kTicksPerDay = 0x1800B0;  // where the BIOS count wraps at midnight
constexpr uint16_t kLongestTime = 0xFFFF;

// The end-of-text mark, and what a read past the end gave the original reader.
bool ends_text(uint8_t c) {
  return c == 0x1A || c == 0xFF;
}

// Between entries: blanks, control characters and the upper half of the code page.
bool between_entries(uint8_t c) {
  return c <= 0x20 || c >= 0x80;
}

bool is_time_line(const uint8_t* text, uint16_t at, uint16_t size) {
  return (text[at] == 'D' || text[at] == 'd') && at + 1 < size &&
         (text[at + 1] == ' ' || text[at + 1] == '\t');
}

// The digits of a "D" line up to its line end; anything else in the line is passed over.
uint16_t read_time_line(const uint8_t* text, uint16_t& at, uint16_t size) {
  uint32_t seconds = 0;
  for (; at < size && !ends_line(text[at]) && !ends_text(text[at]); ++at) {
    if (text[at] >= '0' && text[at] <= '9')
      seconds = std::min<uint32_t>(seconds * 10 + (text[at] - '0'), kLongestTime);
  }
  return static_cast<uint16_t>(std::max<uint32_t>(seconds, 1));
}

// A name runs to its line end (or the end of the text) and keeps its first 13 characters; control
// characters in it count as blanks.
void read_name_line(const uint8_t* text, uint16_t& at, uint16_t size, SlideName& name) {
  uint16_t length = 0;
  for (; at < size && !ends_line(text[at]) && !ends_text(text[at]); ++at) {
    if (length < sizeof name.text - 1)
      name.text[length++] = static_cast<char>(text[at] < 0x20 ? ' ' : text[at]);
  }
  name.text[length] = 0;
}

bool key_waiting() {
  pc::Registers r;
  r.ax = 0x0B00;
  pc::int86(0x21, r);
  return r.al() == 0xFF;
}

// One timer tick of waiting, for the time a key lies unread in the buffer.
void wait_a_tick() {
  pc::Registers r;
  r.ax = 0x8600;
  r.cx = 0;
  r.dx = 54925;  // microseconds
  pc::int86(0x15, r);
}

// Ticks that cover at least `seconds` however far into its tick the start was taken.
uint32_t ticks_for(uint16_t seconds) {
  return static_cast<uint32_t>((uint64_t{seconds} * 1193182 + 65535) / 65536) + 1;
}

uint32_t ticks_since(uint32_t started) {
  const uint32_t now = slide_clock();
  return now >= started ? now - started : now + kTicksPerDay - started;
}

void slide_path(const char* name, char* path, std::size_t size) {
  PictureState& pic = viewer().pic;
  std::snprintf(path, size, "%s%s", pic.dir_prefix, name);
}

int run_show(const SlideName* names, uint16_t count, uint16_t seconds) {
  PictureState& pic = viewer().pic;
  int result = 0;
  bool first = true;
  bool stop = false;
  for (;;) {
    for (uint16_t i = 0; i < count; ++i) {
      pic.double_size = 1;
      char path[sizeof pic.dir_prefix + sizeof names[i].text];
      slide_path(names[i].text, path, sizeof path);
      const uint32_t started = slide_clock();
      if (first) {
        // The first picture goes straight to the screen; a failure shows in the next ones.
        result = view_picture(path, kShow);
        first = false;
        continue;
      }
      result = show_next_slide(path, seconds, started, stop);
      if (result < 0 || stop) return result;
    }
    if (result < 0) return result;
  }
}

}  // namespace

uint16_t count_script_words(const uint8_t* text, uint16_t size) {
  uint16_t words = 0;
  bool in_word = false;
  for (uint16_t i = 0; i < size && !ends_text(text[i]); ++i) {
    const bool word_byte = text[i] > 0x20;
    if (word_byte && !in_word) ++words;
    in_word = word_byte;
  }
  return words;
}

uint16_t parse_slide_script(const uint8_t* text, uint16_t size, SlideName* slots, uint16_t slot_count,
                            uint16_t& seconds) {
  uint16_t names = 0;
  uint16_t at = 0;
  for (;;) {
    while (at < size && !ends_text(text[at]) && between_entries(text[at])) ++at;
    if (at >= size || ends_text(text[at])) break;
    if (is_time_line(text, at, size)) {
      seconds = read_time_line(text, at, size);
    } else if (names < slot_count) {
      read_name_line(text, at, size, slots[names++]);
    } else {
      SlideName spare;
      read_name_line(text, at, size, spare);
    }
  }
  return names;
}

uint32_t slide_clock() {
  pc::Registers r;
  r.ax = 0x0000;
  pc::int86(0x1A, r);
  return uint32_t{r.cx} << 16 | r.dx;
}

int show_next_slide(const char* path, uint16_t seconds, uint32_t started, bool& stop) {
  const int result = view_picture(path, kDecodeToBuffer);
  if (result < 0) return result;
  const uint32_t ticks = ticks_for(seconds);
  // A waiting key is left in the buffer until the time is up: the picture decoded is still shown.
  while (ticks_since(started) < ticks) {
    if (key_waiting()) wait_a_tick();
  }
  if (key_waiting()) {
    read_key();
    stop = true;
  }
  view_picture(path, kShowBuffer);
  return result;
}

int script_slide_show(const char* script_name) {
  PictureState& pic = viewer().pic;
  char path[sizeof pic.file_pattern + 8];
  std::snprintf(path, sizeof path, "%s%s", script_name, std::strchr(script_name, '.') ? "" : ".sld");
  uint16_t handle = 0;
  if (pc::dos_open(path, pc::kOpenRead, handle) != 0) {
    pc::dos_put_string("Can't open ");
    pc::dos_put_string(path);
    pc::dos_put_string("\r\n");
    end_program(0);
  }
  auto* text = static_cast<uint8_t*>(pc::near_malloc(kScriptBytes));
  if (!text) {
    pc::dos_close(handle);
    return kNoMemory;
  }
  const uint16_t words = count_script_words(text, dos_read(text, kScriptBytes, handle));
  pc::near_free(text);

  auto* names = static_cast<SlideName*>(pc::near_malloc(std::max<uint16_t>(words, 1) * sizeof(SlideName)));
  text = static_cast<uint8_t*>(pc::near_malloc(kScriptBytes));
  if (!names || !text) {
    if (names) pc::near_free(names);
    if (text) pc::near_free(text);
    pc::dos_close(handle);
    return kNoMemory;
  }
  uint32_t position = 0;
  pc::dos_seek(handle, 0, pc::kSeekSet, position);
  uint16_t seconds = kDefaultSlideSeconds;
  const uint16_t count =
      parse_slide_script(text, dos_read(text, kScriptBytes, handle), names, words, seconds);
  pc::dos_close(handle);
  pc::near_free(text);

  if (!pic.vga_present) set_video_mode(0x10, 0);
  const int result = count ? run_show(names, count, seconds) : 0;
  set_video_mode(3, 0);
  pc::near_free(names);
  return result;
}

}  // namespace gifview

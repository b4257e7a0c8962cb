// SPDX-License-Identifier: MIT
#include "programs/gifview/view_keys.h"

#include <algorithm>
#include <cstring>

#include "platform/key_codes.h"
#include "platform/pc.h"
#include "programs/gifview/colour_mapping.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/palette.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

// CRT controller start address units in one line of the mode: twice the offset register, which
// counts the line in words of the addressing mode.
uint32_t start_units_per_line() {
  pc::outportb(0x3D4, 0x13);
  return 2u * pc::inportb(0x3D5);
}

// The furthest a picture can scroll: its own rows, and what the start address can reach.
int scroll_limit() {
  PictureState& pic = viewer().pic;
  const uint32_t units = start_units_per_line();
  int limit = std::max<int>(0, pic.scroll_max);
  if (units) limit = std::min<int>(limit, static_cast<int>(0xFFFF / units));
  return limit;
}

int floor_div(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

void change_level(uint8_t& value, int primary_bit, int secondary_bit, int step) {
  int level = ((value >> primary_bit) & 1) * 2 + ((value >> secondary_bit) & 1);
  level = std::clamp(level + step, 0, 3);
  value = static_cast<uint8_t>(value & ~((1 << primary_bit) | (1 << secondary_bit)));
  value = static_cast<uint8_t>(value | ((level >> 1) << primary_bit) | ((level & 1) << secondary_bit));
}

}  // namespace

void set_display_start(int lines) {
  const uint32_t start = static_cast<uint32_t>(lines) * start_units_per_line();
  pc::outportb(0x3D4, 0x0D);
  pc::outportb(0x3D5, static_cast<uint8_t>(start));
  pc::outportb(0x3D4, 0x0C);
  pc::outportb(0x3D5, static_cast<uint8_t>(start >> 8));
}

void adjust_palette_256(int key) {
  PictureState& pic = viewer().pic;
  for (auto& entry : pic.palette) {
    if (key <= 6) {
      uint8_t& p = entry[(key - 1) / 2];
      if (key % 2 == 1 && p > 3) p -= 4;
      if (key % 2 == 0 && p < 252) p += 4;
      continue;
    }
    for (uint8_t& p : entry) {
      switch (key) {
        case 7:
          p = static_cast<uint8_t>(p - floor_div(p - 128, 32));
          break;
        case 8:
          if (p > 15 && p < 240) p = static_cast<uint8_t>(p - floor_div(128 - p, 32));
          break;
        case 9:
          if (p > 3) p -= 4;
          break;
        case 10:
          if (p < 252) p += 4;
          break;
      }
    }
  }
  load_palette();
}

void adjust_palette_16(int key) {
  PictureState& pic = viewer().pic;
  if (key > 6) return;
  // Red is bits 2 and 5, green 1 and 4, blue 0 and 3 (primary, secondary).
  const int component = (key - 1) / 2;
  const int primary = 2 - component, secondary = 5 - component;
  for (uint8_t& value : pic.ega_palette) change_level(value, primary, secondary, key % 2 ? -1 : 1);
  load_palette();
}

namespace {

// An extended key of the viewing loop: the arrows and pages scroll, F1-F10 change the palette,
// Alt+F10 puts it back. Returns the scroll position, which the display then starts at.
int extended_key(int scan, int scroll) {
  PictureState& pic = viewer().pic;
  const bool in_256 = pic.vga_mode_selected != 0;
  const int limit = scroll_limit();
  if (scan == pc::kScanUp && scroll < limit) ++scroll;
  if (scan == pc::kScanDown && scroll > 0) --scroll;
  if (scan == pc::kScanPgUp) scroll = scroll + 10 <= limit ? scroll + 10 : limit;
  if (scan == pc::kScanPgDn) scroll = scroll >= 10 ? scroll - 10 : 0;
  if (scan >= pc::kScanF1 && scan <= pc::kScanF10) {
    if (in_256) {
      adjust_palette_256(scan - pc::kScanF1 + 1);
    } else {
      adjust_palette_16(scan - pc::kScanF1 + 1);
    }
  }
  if (scan == pc::kScanAltF10) {
    if (in_256) {
      std::memcpy(pic.palette, pic.saved_palette, sizeof pic.palette);
    } else {
      std::memcpy(pic.ega_palette, pic.ega_palette_base, sizeof pic.ega_palette);
    }
    load_palette();
  }
  set_display_start(scroll);
  return scroll;
}

}  // namespace

int view_keys(const char* path, int shown_width) {
  PictureState& pic = viewer().pic;
  char base_name[kBaseNameSize];
  take_base_name(path, base_name, sizeof base_name);
  if (pic.slide_show) return 2;
  if (pic.scroll_max < 0) pic.scroll_max = 0;
  int scroll = 0;
  bool full_size = false;
  int result = 0;
  for (;;) {
    int key = read_key();
    if (key >= 'a' && key <= 'z') key -= 32;
    const bool in_256 = pic.vga_mode_selected != 0;
    if (key >= kExtended) {
      scroll = extended_key(key - kExtended, scroll);
      continue;
    }
    bool re_view = false;
    switch (key) {
      case pc::kEnter:
        return result;
      case pc::kEsc:
        return kEscapeResult;
      case '+':
        result = view_picture(path, 4);
        re_view = true;
        break;
      case '-':
        result = view_picture(path, 5);
        re_view = true;
        break;
      case '2':
      case '1':
        if (shown_width > 320) break;
        pic.double_size = key == '2' ? pic.double_size + 1 : 0;
        scroll = 0;
        result = view_picture(path, 0);
        re_view = true;
        break;
      case 'V':
        if (in_256) {
          beep();
        } else if (!pic.vga_present) {
          for (uint8_t& value : pic.ega_palette) value = static_cast<uint8_t>(0x3F - value);
          load_palette();
        }
        break;
      case 'L':
      case 'S':
        if (in_256) {
          beep();
        } else {
          full_size = key == 'L';
        }
        break;
      case 'Z':
      case 'G':
      case 'I':
      case 'P':
      case 'R':
      case 'H':
      case 'C':
        result = run_save_key(key, base_name, full_size);
        break;
      default:
        break;
    }
    if (re_view) {
      if (result < 0) return result;
      // The new mode may not scroll as far; its mode set put the start address back to 0.
      scroll = std::min(scroll, scroll_limit());
    }
  }
}

}  // namespace gifview

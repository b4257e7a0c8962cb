// SPDX-License-Identifier: MIT
// The viewer's record of picture and display state, one a run (ViewerRun). The decoder, the mode choice and
// the colour mapping set the fields they own; the view procedure, the keys and the writers read it.
#pragma once

#include <cstdint>

namespace gifview {

// Result codes of the view procedure and the writers.
enum : int16_t {
  kNoMode = -1,       // no mode of the adapter can show the picture
  kNotReadable = -2,  // file missing, not GIF87a, or no read buffer
  kNoDecodeMemory = -3,
  kCannotCreate = -4,
  kNoMemory = -5,
  kEscapeResult = 10,  // Escape in the viewing keys
};

// Any result below this is a decoding error, shown as "Bad code in file".
inline constexpr int kFirstDecodeError = -6;
constexpr bool is_decode_error(int result) {
  return result < -5;
}

inline constexpr int kModeRows = 11;
inline constexpr int kFirstEgaRow = 6;  // rows 0-5 have 256 colours, rows 6-10 sixteen
inline constexpr int kFirstHiRow = 8;   // rows 8-10 take their colours from the DAC

struct LockedMode {
  uint16_t on = 0;
  uint16_t row = 0;
};

using Rgb = uint8_t[3];

struct PictureState {
  uint16_t screen_width = 0, screen_height = 0;
  uint16_t image_left = 0, image_top = 0, image_width = 0, image_height = 0;
  uint16_t line_width = 0, image_rows = 0;
  uint16_t interlaced = 0;
  uint16_t bits_per_pixel = 0, color_count = 0;

  Rgb palette[256] = {};        // 8 bits a component, as in the file
  Rgb saved_palette[256] = {};  // as first shown, for Alt+F10
  Rgb local_palette[256] = {};
  Rgb* active_palette = nullptr;  // the table of the image being decoded
  uint16_t palette_source = 0;    // 0 none yet, 1 global table, 2 only local tables

  uint8_t ega_palette[16] = {};       // register values in force (00rgbRGB)
  uint8_t ega_palette_base[16] = {};  // as the colour reduction chose them
  uint8_t pixel_map[256] = {};        // colour index -> pixel value
  uint16_t text_color = 15;

  uint16_t vga256 = 0, vga_present = 0, ext_vga_available = 0;
  uint16_t mode_available[kModeRows] = {};
  uint16_t mode_index = 0;
  LockedMode locked_mode;
  uint16_t no_small_vga = 0, force_ega = 0, video_memory_ok = 0;

  uint16_t display_width = 0, display_height = 0, bytes_per_line = 0;
  uint16_t vga_mode_selected = 0, ega_hi_mode = 0;

  uint16_t double_size = 0;
  bool first_image = true;  // the file's first image is still to come: the screen and palette follow it
  int16_t scroll_max = 0;
  uint16_t buffer_segment = 0xA000;
  // DOS memory the run holds: the DAC table for the BIOS call, taken once (the read buffer may
  // hold all of the program's own heap while a picture is shown), and a slide show's off-screen
  // buffer while it exists (buffer_segment names it then).
  uint16_t dac_table_segment = 0;
  uint16_t offscreen_segment = 0;
  uint32_t offscreen_bytes = 0;

  char picture_path[128] = {};
  uint16_t slide_show = 0;
  uint16_t quit_after_show = 0;
  char dir_prefix[128] = {};
  char file_pattern[128] = {};
};

}  // namespace gifview

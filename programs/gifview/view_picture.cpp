// SPDX-License-Identifier: MIT
#include "programs/gifview/view_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/gifview/colour_mapping.h"
#include "programs/gifview/gif_reader.h"
#include "programs/gifview/line_writer.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/palette.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

bool sixteen_colours() {
  PictureState& pic = viewer().pic;
  return !pic.vga_mode_selected;
}

// A 16-colour mode whose planes pass 64K sees them through the 128K window A000h-BFFFFh.
uint32_t planar_window_bytes() {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  const ModeRow& row = mode_table[pic.mode_index];
  return uint32_t{row.width} / 8 * row.height > 0x10000 ? 0x20000 : 0x10000;
}

// The 256-colour window reaches 8 banks on an adapter with bank registers, one otherwise.
uint32_t banked_window_bytes() {
  PictureState& pic = viewer().pic;
  return pic.ext_vga_available ? 8 * 0x10000 : 0x10000;
}

void free_buffer() {
  PictureState& pic = viewer().pic;
  if (pic.offscreen_segment) dos_free(pic.offscreen_segment);
  pic.offscreen_segment = 0;
  pic.offscreen_bytes = 0;
  pic.buffer_segment = 0xA000;
}

// The rows and columns the buffer holds: no more than the mode shows, since only those are ever
// copied to the screen; a picture larger than the mode then still fits in memory.
uint32_t buffer_rows() {
  PictureState& pic = viewer().pic;
  return std::min<uint32_t>(pic.screen_height, pic.display_height);
}
uint32_t buffer_columns() {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  return std::min<uint32_t>(pic.screen_width, mode_table[pic.mode_index].width);
}

// Sized for what is written, doubled size included, once the first image has decided it.
bool allocate_buffer() {
  PictureState& pic = viewer().pic;
  free_buffer();
  const uint32_t bytes = buffer_columns() * buffer_rows();
  const uint32_t paragraphs = bytes / 16 + 1;
  if (paragraphs > 0xFFFF) return false;
  pic.offscreen_segment = dos_alloc(static_cast<uint16_t>(paragraphs));
  if (!pic.offscreen_segment) return false;
  pic.offscreen_bytes = bytes;
  pic.buffer_segment = pic.offscreen_segment;
  return true;
}

void clear_buffer() {
  PictureState& pic = viewer().pic;
  static const uint8_t zeros[4096] = {};
  for (uint32_t done = 0; done < pic.offscreen_bytes;) {
    const uint32_t n = std::min<uint32_t>(sizeof zeros, pic.offscreen_bytes - done);
    pc::copy_to_far(pc::MK_FP(pic.offscreen_segment, 0) + done, zeros, n);
    done += n;
  }
}

// Doubled size, when the first image fits doubled across the display: the screen is twice as
// wide (and, in 16 colours, twice as tall). Otherwise the request is dropped.
bool fit_double_size() {
  PictureState& pic = viewer().pic;
  if (uint32_t{pic.image_left} + pic.line_width > pic.display_width) {
    pic.double_size = 0;
    return false;
  }
  pic.screen_width = static_cast<uint16_t>(pic.screen_width * 2);
  if (sixteen_colours()) pic.screen_height = static_cast<uint16_t>(pic.screen_height * 2);
  return true;
}

// What the first image settles: how far the screen scrolls, and the buffer (or the palette on the
// screen). False when the buffer cannot be had.
bool take_first_image(bool to_buffer) {
  PictureState& pic = viewer().pic;
  pic.scroll_max = static_cast<int16_t>(std::max(0, pic.screen_height - pic.display_height));
  if (to_buffer) {
    if (!allocate_buffer()) return false;
    if (pic.image_rows < buffer_rows() || pic.line_width < buffer_columns()) clear_buffer();
  } else {
    std::memcpy(pic.saved_palette, pic.palette, sizeof pic.palette);
    load_palette();
  }
  pic.first_image = false;
  return true;
}

// How much of the image's line the display shows, from its left edge on.
uint16_t shown_width() {
  PictureState& pic = viewer().pic;
  if (uint32_t{pic.image_left} + pic.line_width <= pic.display_width) return pic.line_width;
  return pic.display_width > pic.image_left ? static_cast<uint16_t>(pic.display_width - pic.image_left) : 0;
}

// Where the image just described goes: on the screen (planar or banked) or in the buffer, its
// first byte, how wide and how many rows, cut to what the target holds.
PlacedImage place_image(bool to_buffer, bool doubled) {
  PictureState& pic = viewer().pic;
  const bool planar = !to_buffer && sixteen_colours();
  const uint32_t pitch = to_buffer ? buffer_columns() : pic.bytes_per_line;
  const uint16_t visible = shown_width();
  const uint32_t scale = doubled ? 2 : 1;
  const uint32_t left = pic.image_left * scale;
  uint32_t top_offset = pitch * pic.image_top;
  if (doubled && sixteen_colours()) top_offset *= 2;

  PlacedImage im;
  im.planar = planar;
  im.to_buffer = to_buffer;
  im.double_pixels = doubled;
  im.double_rows = doubled && sixteen_colours();
  im.pitch = pitch;
  im.visible = visible;
  im.image_rows = pic.image_rows;
  im.interlaced = pic.interlaced != 0;
  if (to_buffer) {
    // Nothing may reach past the buffer's rows or columns.
    const uint32_t rows_below = pic.display_height > pic.image_top ? pic.display_height - pic.image_top : 0;
    const uint32_t top = pic.image_top * (im.double_rows ? 2u : 1u);
    const uint32_t rows_in_buffer = buffer_rows() > top ? buffer_rows() - top : 0;
    im.rows = static_cast<uint16_t>(std::min(rows_below, rows_in_buffer));
    const uint32_t room = pitch > left ? (pitch - left) / scale : 0;
    im.visible = static_cast<uint16_t>(std::min<uint32_t>(visible, room));
    im.start = top_offset + left;
    im.limit = pic.offscreen_bytes;
    im.buffer_linear = pc::MK_FP(pic.offscreen_segment, 0).linear;
  } else {
    im.rows = pic.screen_height;
    if (planar) {
      im.start = top_offset + left / 8;
      im.start_bit = static_cast<uint8_t>(0x80 >> (left % 8));
      im.limit = planar_window_bytes();
    } else {
      im.start = top_offset + left;
      im.limit = banked_window_bytes();
    }
  }
  return im;
}

// Decodes the image's data to where it was placed. `visible` is what a clean decode answers.
int decode_placed(PlacedImage& im, uint16_t visible, LzwWork& work) {
  PictureState& pic = viewer().pic;
  uint8_t* line = work.line_buffer;
  uint16_t wide_line = 0;
  if (pic.line_width > sizeof work.line_buffer) {
    wide_line = dos_alloc(static_cast<uint16_t>(pic.line_width / 16 + 1));
    if (!wide_line) return kNoDecodeMemory;
    line = pc::MK_FP(wide_line, 0).host(pic.line_width);
  }
  LineWriter writer = make_line_writer(im);
  writer.visible_width = visible;
  if (im.planar) {
    select_bank(0, BankUse::planar);
    begin_planar_writes();
  }
  const int result = decode_image(work, line, writer);
  if (im.planar) end_planar_writes();
  if (wide_line) dos_free(wide_line);
  return result;
}

int image_loop(bool to_buffer, LzwWork& work) {
  PictureState& pic = viewer().pic;
  pic.scroll_max = 0;
  bool doubled = false;
  int result = 0;
  while (next_block() == 1) {
    read_image_descriptor();
    map_colours(pic.color_count);
    if (pic.first_image && pic.double_size) doubled = fit_double_size();
    if (pic.first_image && !take_first_image(to_buffer)) return kNoDecodeMemory;
    PlacedImage im = place_image(to_buffer, doubled);
    const uint32_t capacity = video_capacity_rows(im.pitch);
    if (capacity - pic.display_height < static_cast<uint16_t>(pic.scroll_max)) {
      pic.scroll_max = static_cast<int16_t>(capacity - pic.display_height);
    }
    // A clean decode answers the width the display shows, whatever the buffer's cut.
    result = decode_placed(im, shown_width(), work);
    if (result < 0) {
      if (to_buffer) free_buffer();
      return result;
    }
  }
  return result;
}

// Copies the off-screen buffer to the screen of the row in use, cut to the mode's size.
void copy_buffer_to_screen() {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  const ModeRow& row = mode_table[pic.mode_index];
  const uint32_t columns = buffer_columns();
  const uint32_t rows = std::min<uint32_t>(buffer_rows(), row.height);
  const uint32_t source = pc::MK_FP(pic.offscreen_segment, 0).linear;
  const bool planar = row.colours == 16;
  if (planar) {
    select_bank(0, BankUse::write);
    begin_planar_writes();
  }
  int bank = -1;
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* pixels = pc::FarPtr{source + y * columns}.host(columns);
    if (planar) {
      write_planar_pixels(y * (row.width / 8u), 0x80, pixels, columns, planar_window_bytes());
    } else {
      write_banked_bytes(y * row.width, pixels, columns, bank, static_cast<int>(BankUse::read_write),
                         banked_window_bytes());
    }
  }
  if (planar) end_planar_writes();
}

void show_buffered_picture() {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  const ModeRow& row = mode_table[pic.mode_index];
  set_video_mode(row.mode_number, row.extra);
  if (row.colours == 16) pic.bytes_per_line = row.width / 8;
  blank_display();
  load_palette();
  unblank_display();
  std::memcpy(pic.saved_palette, pic.palette, sizeof pic.palette);
  if (pic.offscreen_segment) copy_buffer_to_screen();
  free_buffer();
}

void take_path(const char* path) {
  PictureState& pic = viewer().pic;
  std::strncpy(pic.picture_path, path, sizeof pic.picture_path - 5);
  pic.picture_path[sizeof pic.picture_path - 5] = 0;
  if (!std::strchr(pic.picture_path, '.')) std::strcat(pic.picture_path, ".GIF");
}

}  // namespace

uint32_t video_capacity_rows(uint32_t pitch) {
  PictureState& pic = viewer().pic;
  if (pitch == 0) return 0;
  if (pic.buffer_segment != 0xA000 && pic.offscreen_bytes) return pic.offscreen_bytes / pitch;
  return (sixteen_colours() ? planar_window_bytes() : banked_window_bytes()) / pitch;
}

int view_picture(const char* path, int action) {
  PictureState& pic = viewer().pic;
  pic.first_image = true;
  pic.color_count = 0;
  if (action == kShowBuffer) {
    show_buffered_picture();
    return 0;
  }
  LzwWork* work = nullptr;
  if (action != kInformation) {
    work = static_cast<LzwWork*>(pc::near_malloc(sizeof(LzwWork)));
    if (!work) return kNoDecodeMemory;
  }
  take_path(path);
  int result = open_picture(pic.picture_path, action == kInformation);
  if (result < 0) {
    close_picture();
    if (work) pc::near_free(work);
    return kNotReadable;
  }
  bool chosen = true;
  switch (action) {
    case kShow:
      chosen = choose_mode(0) != 0;
      pic.buffer_segment = 0xA000;
      if (!chosen) result = kNoMode;
      break;
    case kDecodeToBuffer:
      chosen = choose_mode(0) != 0;
      if (!chosen) result = kNoMode;
      break;
    case kInformation:
      chosen = false;
      break;
    default:
      chosen = choose_mode(action == kShowLarger ? 1 : -1) != 0;
      pic.buffer_segment = 0xA000;
      result = 0;
      break;
  }
  if (chosen) {
    const bool to_buffer = action == kDecodeToBuffer;
    apply_mode(!to_buffer);
    if (pic.display_width / 2 < pic.screen_width || pic.no_small_vga || (pic.vga256 && pic.slide_show)) {
      pic.double_size = 0;
    }
    if (pic.double_size) pic.display_width /= 2;
    result = image_loop(to_buffer, *work);
  }
  close_picture();
  if (work) pc::near_free(work);
  return result;
}

}  // namespace gifview

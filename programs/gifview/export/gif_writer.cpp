// SPDX-License-Identifier: MIT
#include "programs/gifview/export/gif_writer.h"

#include <algorithm>
#include <cstdio>

#include "formats/gif_writer.h"
#include "formats/lzw_encode.h"
#include "platform/dos/dos_api.h"
#include "programs/gifview/export/save_block.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint16_t kSubBlockRoom = 300;

uint8_t colour() {
  PictureState& pic = viewer().pic;
  return static_cast<uint8_t>(pic.text_color);
}

struct ChunkedRows {
  uint8_t mask = 0xFF;  // pixel values beyond the colour table would be codes of their own
  uint8_t* line = nullptr;
};

void next_chunk() {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  save.block_first += save.block_lines;
  save.block_last = std::min<int32_t>(save.block_last + save.block_lines, pic.screen_height - 1);
  draw_text(4, 0, colour(), "Getting more screen data");
  gather_lines(save.block_first, save.block_last);
  set_cursor(4, 0);
  put_char_repeat(' ', colour(), 30);
}

const uint8_t* chunk_row(void* context, uint16_t r) {
  SaveMemory& save = viewer().save;
  auto& rows = *static_cast<ChunkedRows*>(context);
  while (r > save.block_last) next_chunk();
  if (r < save.block_first) return nullptr;
  const uint8_t* pixels = save_block_bytes_at(uint32_t(r - save.block_first) * save.width, save.width);
  if (rows.mask == 0xFF) return pixels;
  // In locals: a byte store could otherwise change them, and each would be read again per pixel.
  const uint8_t mask = rows.mask;
  const uint32_t width = viewer().save.width;
  uint8_t* line = rows.line;
  for (uint32_t x = 0; x < width; ++x) line[x] = pixels[x] & mask;
  return line;
}

void show_rows_done(void*, uint16_t done) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", done);
  draw_text(3, 15, colour(), text);
}

bool write_to_file(void* context, const uint8_t* bytes, uint32_t count) {
  return write_output(*static_cast<uint16_t*>(context), bytes, count);
}

// Colour depth and table of the shown picture.
uint16_t colour_table(uint8_t table[768]) {
  PictureState& pic = viewer().pic;
  uint16_t colours = 16, bits = 4;
  if (pic.vga_mode_selected || pic.color_count < 16) {
    colours = std::clamp<uint16_t>(pic.color_count, 2, 256);
    bits = formats::colour_bits(colours);
    colours = static_cast<uint16_t>(1u << bits);
  }
  if (pic.vga_mode_selected) {
    for (int i = 0; i < colours; ++i) std::copy(pic.palette[i], pic.palette[i] + 3, table + 3 * i);
  } else {
    uint8_t rgb[48];
    ega_palette_to_rgb(rgb);
    std::copy(rgb, rgb + 3 * colours, table);
  }
  return bits;
}

}  // namespace

SaveResult write_gif(char* name, bool interlaced) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  auto* tables = static_cast<formats::LzwTables*>(pc::near_malloc(sizeof(formats::LzwTables)));
  if (!tables) return SaveResult::no_memory;
  // Interlaced rows come four times over the picture: from a block that holds less of it, the
  // user may take the file without interlacing.
  const auto check = [&] {
    if (!interlaced || save.block_lines >= pic.screen_height) return SaveResult::saved;
    if (ask_yes_no(0, 0, "Not enough memory for interlaced. Continue anyway (Y/N)?  ") == 'N') {
      draw_text(1, 0, colour(), "Press Enter to continue");
      return SaveResult::declined;
    }
    set_cursor(0, 0);
    put_char_repeat(' ', colour(), 60);
    interlaced = false;
    return SaveResult::saved;
  };
  const auto write = [&](uint16_t handle) {
    draw_text(2, 0, colour(), "Packing data into GIF format.");
    draw_text(3, 0, colour(), "Lines GIF'ed = ");
    uint8_t table[768];
    formats::GifPicture picture;
    picture.width = save.width;
    picture.height = pic.screen_height;
    picture.bits = colour_table(table);
    picture.colour_table = table;
    picture.interlaced = interlaced;
    ChunkedRows rows;
    // A planar screen's pixels have four bits: with a table of 16 nothing needs masking.
    const bool within_table = !pic.vga_mode_selected && picture.bits >= 4;
    rows.mask = static_cast<uint8_t>(within_table ? 0xFFu : (1u << picture.bits) - 1);
    rows.line = writer_lines().masked_line;
    formats::LzwEncoder e;
    e.tables = tables;
    e.buffer = save.file_buffer;
    e.buffer_size = static_cast<uint16_t>(save.file_buffer_size - kSubBlockRoom);
    e.output = write_to_file;
    e.output_context = &handle;
    return written(formats::write_gif_file(e, picture, {chunk_row, show_rows_done, &rows}) == 0);
  };
  (void)run_save(name, {.extension = ".GIF", .gather_16_colour = true}, {.check = check, .write = write});
  pc::near_free(tables);
  return SaveResult::saved;
}

}  // namespace gifview

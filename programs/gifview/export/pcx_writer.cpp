// SPDX-License-Identifier: MIT
#include "programs/gifview/export/pcx_writer.h"

#include <cstring>

#include "formats/byte_order.h"
#include "formats/pcx_runs.h"
#include "programs/gifview/export/save_block.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr int kScreenLines = 350;

SaveResult pack_pcx(formats::PcxPacker& p, uint16_t total) {
  PictureState& pic = viewer().pic;
  const uint16_t per_plane = pic.bytes_per_line;
  uint8_t* const line = writer_lines().pcx_line;
  begin_plane_reads();
  for (uint32_t y = 0; y < total; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      select_read_plane(plane);
      read_plane_bytes(y * per_plane, line, per_plane);
      if (formats::pcx_take_bytes(p, line, per_plane) != 0) return SaveResult::write_failed;
    }
    if (formats::pcx_end_scan_line(p) != 0) return SaveResult::write_failed;
    // The BIOS draws through the graphics controller; the planes are chosen afresh each line.
    if (y + 1 == 20 && total > 20)
      draw_text(0, 0, static_cast<uint8_t>(pic.text_color), "Packing data into ZSoft format.");
  }
  return written(formats::pcx_finish(p) == 0);
}

}  // namespace

void pcx_header(uint8_t out[128], uint16_t bytes_per_line, uint16_t lines) {
  std::memset(out, 0, 128);
  out[0] = 0x0A;
  out[1] = 5;
  out[2] = 1;
  out[3] = 1;
  const uint16_t width = static_cast<uint16_t>(bytes_per_line * 8);
  formats::write_le16(out + 8, static_cast<uint16_t>(width - 1));
  formats::write_le16(out + 10, static_cast<uint16_t>(lines - 1));
  formats::write_le16(out + 12, width);
  formats::write_le16(out + 14, lines);
  ega_palette_to_rgb(out + 16);
  out[65] = 4;
  formats::write_le16(out + 66, bytes_per_line);
}

SaveResult write_pcx(char* name, bool full_size) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  if (pic.vga_mode_selected) {
    beep();
    return SaveResult::saved;
  }
  const auto write = [&](uint16_t handle) {
    const uint16_t total = full_size ? pic.screen_height : kScreenLines;
    // The real width of the planar screen, whichever mode it is.
    pcx_header(save.file_buffer, pic.bytes_per_line, total);
    formats::PcxPacker p;
    p.buffer = save.file_buffer;
    p.size = save.file_buffer_size;
    p.fill = 128;
    p.sink = file_sink(handle);
    return pack_pcx(p, total);
  };
  (void)run_save(name, {.extension = ".PCX", .no_picture_copy = true, .screen_only = true}, {.write = write});
  return SaveResult::saved;
}

}  // namespace gifview

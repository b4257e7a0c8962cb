// SPDX-License-Identifier: MIT
#include "programs/gifview/export/pcx_writer.h"

#include <cstring>

#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr int kLongestRun = 63;
constexpr int kScreenLines = 350;

void put_word(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

int pack_pcx(PcxPacker& p, uint16_t total) {
  PictureState& pic = viewer().pic;
  const uint16_t per_plane = pic.bytes_per_line;
  uint8_t* const line = writer_lines().pcx_line;
  begin_plane_reads();
  for (uint32_t y = 0; y < total; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      select_read_plane(plane);
      read_plane_bytes(y * per_plane, line, per_plane);
      if (pcx_take_bytes(p, line, per_plane) != 0) return kWriteFailed;
    }
    if (pcx_end_scan_line(p) != 0) return kWriteFailed;
    // The BIOS draws through the graphics controller; the planes are chosen afresh each line.
    if (y + 1 == 20 && total > 20)
      draw_text(0, 0, static_cast<uint8_t>(pic.text_color), "Packing data into ZSoft format.");
  }
  return pcx_finish(p);
}

}  // namespace

int put_pcx_run(PcxPacker& p, int count, uint8_t value) {
  if (p.fill + 10 >= p.size) {
    if (!p.sink.put(p.buffer, p.fill)) return kWriteFailed;
    p.fill = 0;
  }
  if (count > 1 || value >= 0xC0) p.buffer[p.fill++] = static_cast<uint8_t>(0xC0 | count);
  p.buffer[p.fill++] = value;
  return 0;
}

int pcx_take_byte(PcxPacker& p, uint8_t byte) {
  if (p.count > 0 && byte == p.value && p.count < kLongestRun) {
    ++p.count;
    return 0;
  }
  if (p.count > 0 && put_pcx_run(p, p.count, p.value) != 0) return kWriteFailed;
  p.value = byte;
  p.count = 1;
  return 0;
}

int pcx_take_bytes(PcxPacker& p, const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count;) {
    if (p.count > 0 && bytes[i] == p.value) {
      // The run goes on: take as many equal bytes as it has room for.
      uint32_t n = 0;
      const uint32_t room = static_cast<uint32_t>(kLongestRun - p.count);
      while (n < room && i + n < count && bytes[i + n] == p.value) ++n;
      p.count += static_cast<int>(n);
      i += n;
      if (n > 0) continue;
    }
    if (pcx_take_byte(p, bytes[i++]) != 0) return kWriteFailed;
  }
  return 0;
}

int pcx_end_scan_line(PcxPacker& p) {
  if (p.count > 0 && put_pcx_run(p, p.count, p.value) != 0) return kWriteFailed;
  p.count = 0;
  return 0;
}

int pcx_finish(PcxPacker& p) {
  if (p.count > 0 && put_pcx_run(p, p.count, p.value) != 0) return kWriteFailed;
  p.count = 0;
  if (!p.sink.put(p.buffer, p.fill)) return kWriteFailed;
  p.fill = 0;
  return 0;
}

void pcx_header(uint8_t out[128], uint16_t bytes_per_line, uint16_t lines) {
  std::memset(out, 0, 128);
  out[0] = 0x0A;
  out[1] = 5;
  out[2] = 1;
  out[3] = 1;
  const uint16_t width = static_cast<uint16_t>(bytes_per_line * 8);
  put_word(out + 8, static_cast<uint16_t>(width - 1));
  put_word(out + 10, static_cast<uint16_t>(lines - 1));
  put_word(out + 12, width);
  put_word(out + 14, lines);
  ega_palette_to_rgb(out + 16);
  out[65] = 4;
  put_word(out + 66, bytes_per_line);
}

int write_pcx(char* name, int full_size) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  if (pic.vga_mode_selected) {
    beep();
    return 0;
  }
  int code = prepare_save(name, {".PCX", false, true, false, 0});
  if (code == 0) {
    restore_band(0, 80);
    release_save_block();
    uint16_t handle = 0;
    if (!create_output(name, handle)) {
      code = kCannotCreate;
    } else {
      const uint16_t total = full_size ? pic.screen_height : kScreenLines;
      // The real width of the planar screen, whichever mode it is.
      pcx_header(save.file_buffer, pic.bytes_per_line, total);
      PcxPacker p;
      p.buffer = save.file_buffer;
      p.size = save.file_buffer_size;
      p.fill = 128;
      p.sink = file_sink(handle);
      code = pack_pcx(p, total);
      if (!close_output(handle) && code == 0) code = kWriteFailed;
    }
    free_working_buffer();
  }
  return finish_save(code, name);
}

}  // namespace gifview

// SPDX-License-Identifier: MIT
#include "programs/gifview/export/halo_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/byte_order.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint32_t kRecord = 512;
constexpr uint8_t kFiller = 0x80;
constexpr int kLongestRun = 127;

uint8_t colour() {
  PictureState& pic = viewer().pic;
  return static_cast<uint8_t>(pic.text_color);
}

void emit(HaloPlanePacker& p, uint8_t byte) {
  p.buffer[p.fill++] = byte;
  ++p.record_used;
}

void close_literal(HaloPlanePacker& p) {
  if (p.literal_at < 0) return;
  p.buffer[p.literal_at] = p.literal_count;
  ++p.record_used;  // its count byte now counts
  p.literal_at = -1;
  p.literal_count = 0;
}

void add_literal(HaloPlanePacker& p, uint8_t v) {
  if (p.literal_at < 0) {
    p.literal_at = static_cast<int32_t>(p.fill++);
    p.literal_count = 0;
  }
  emit(p, v);
  if (++p.literal_count == kLongestRun) close_literal(p);
}

// Literal runs of the cut: the count byte's place is reserved when the run opens.
struct CutRuns {
  uint8_t* out;
  uint32_t n = 0;
  int64_t literal_at = -1;
  void close() {
    if (literal_at < 0) return;
    out[literal_at] = static_cast<uint8_t>(n - literal_at - 1);
    literal_at = -1;
  }
  void literal(uint8_t v) {
    if (literal_at < 0) literal_at = n++;
    out[n++] = v;
    if (n - literal_at - 1 == kLongestRun) close();
  }
};

SaveResult write_pic_planes(uint16_t handle, bool full_size) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  const uint32_t lines = full_size && pic.screen_height > 350 ? 480 : 350;
  uint8_t header[12] = {'A', 'H', 0xE2, 0x00, 0, 0, 0x02, static_cast<uint8_t>(lines == 480 ? 0x2E : 0x15),
                        0,   0,   0x80, 0x02};
  if (!write_output(handle, header, sizeof header)) return SaveResult::write_failed;
  HaloPlanePacker p;
  p.buffer = save.file_buffer;
  p.size = save.file_buffer_size;
  p.sink = file_sink(handle);
  // The left 640 pixels of each line: on the wider planar screens a line is longer than 80 bytes.
  const uint32_t count = lines * 80;
  uint8_t* const plane_bytes = writer_lines().halo_planes;
  begin_plane_reads();
  for (int plane = 0; plane < 4; ++plane) {
    select_read_plane(plane);
    for (uint32_t y = 0; y < lines; ++y) read_plane_bytes(y * pic.bytes_per_line, plane_bytes + y * 80, 80);
    uint8_t after = 0;
    read_plane_bytes(lines * pic.bytes_per_line, &after, 1);
    if (halo_pack_plane(p, plane_bytes, count, after) != SaveResult::saved) return SaveResult::write_failed;
  }
  return SaveResult::saved;
}

SaveResult write_cut_rows(uint16_t handle, uint16_t width, uint16_t height) {
  SaveMemory& save = viewer().save;
  uint8_t header[6];
  formats::write_le16(header, width);
  formats::write_le16(header + 2, height);
  formats::write_le16(header + 4, 0);
  if (!write_output(handle, header, sizeof header)) return SaveResult::write_failed;
  const uint32_t room = halo_cut_row_room(width);
  uint32_t fill = 0;
  for (uint32_t y = 0; y < height; ++y) {
    // A row must fit whole: a row of literals is longer than the usual 500 bytes of room.
    if (fill + std::max<uint32_t>(room, 500) > save.file_buffer_size) {
      if (!write_output(handle, save.file_buffer, fill)) return SaveResult::write_failed;
      fill = 0;
    }
    fill += halo_pack_cut_row(save_block_bytes_at(y * width, width), width, save.file_buffer + fill);
    char text[8];
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(height - 1 - y));
    draw_text(1, 13, colour(), text);
  }
  return written(write_output(handle, save.file_buffer, fill));
}

void narrow_to_halo(bool full_size) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  save.width = std::min<uint16_t>(save.width, 640);
  save.height = full_size ? pic.screen_height : std::min<uint16_t>(pic.screen_height, 350);
}

}  // namespace

SaveResult halo_end_record(HaloPlanePacker& p, uint32_t room, bool force) {
  bool closed = false;
  const uint32_t left = kRecord - p.record_used;
  if (left <= room && p.record_used > 0) {
    close_literal(p);
    while (p.record_used < kRecord) emit(p, kFiller);
    p.record_used = 0;
    closed = true;
  }
  // A record must still fit behind what stays buffered.
  if (force || (closed && p.fill + kRecord > p.size)) {
    if (!p.sink.put(p.buffer, p.fill)) return SaveResult::write_failed;
    p.fill = 0;
  }
  return SaveResult::saved;
}

SaveResult halo_pack_plane(HaloPlanePacker& p, const uint8_t* plane, uint32_t count, uint8_t after) {
  for (uint32_t i = 0; i < count;) {
    const uint8_t v = plane[i++];
    int run = 1;
    bool repeat = false;
    while (i < count && plane[i] == v && run < kLongestRun) {
      close_literal(p);
      ++i;
      ++run;
      repeat = true;
    }
    if (!repeat && i == count && after == v) repeat = true;
    if (repeat) {
      close_literal(p);
      emit(p, static_cast<uint8_t>(0x80 + run));
      emit(p, v);
    } else {
      add_literal(p, v);
    }
    if (halo_end_record(p, 5, false) != SaveResult::saved) return SaveResult::write_failed;
  }
  return halo_end_record(p, kRecord - 1, true);
}

uint32_t halo_cut_row_room(uint32_t count) {
  // The length word and the closing 00h; at worst two bytes a pixel (a literal run of one).
  return 2 + 2 * count + 1;
}

uint32_t halo_pack_cut_row(const uint8_t* pixels, uint32_t count, uint8_t* out) {
  CutRuns runs{out};
  runs.n = 2;
  for (uint32_t i = 0; i < count;) {
    const uint8_t v = pixels[i];
    uint32_t run = 1;
    while (i + run < count && pixels[i + run] == v && run < kLongestRun) ++run;
    if (run >= 2) {
      runs.close();
      out[runs.n++] = static_cast<uint8_t>(0x80 + run);
      out[runs.n++] = v;
    } else {
      runs.literal(v);
    }
    i += run;
  }
  runs.close();
  out[runs.n++] = 0;
  formats::write_le16(out, static_cast<uint16_t>(runs.n - 2));
  return runs.n;
}

void halo_palette_header(uint8_t out[136]) {
  std::memset(out, 0, 136);
  out[0] = 'A';
  out[1] = 'H';
  formats::write_le16(out + 2, 0x00E2);
  out[6] = 0x0A;
  formats::write_le16(out + 8, 0x0015);
  formats::write_le16(out + 10, 0xFFC8);
  formats::write_le16(out + 12, 15);
  // The largest red, green and blue value: the entries run to 255, and readers scale by these.
  formats::write_le16(out + 14, 255);
  formats::write_le16(out + 16, 255);
  formats::write_le16(out + 18, 255);
  std::memcpy(out + 20, "Dr. Halo", 8);
  uint8_t rgb[48];
  ega_palette_to_rgb(rgb);
  for (int i = 0; i < 48; ++i) formats::write_le16(out + 40 + 2 * i, rgb[i]);
}

SaveResult write_halo_palette(const char* name) {
  char palette_name[kBaseNameSize] = {};
  append_bounded(palette_name, sizeof palette_name, name);
  const auto write = [](uint16_t handle) {
    uint8_t header[136];
    halo_palette_header(header);
    bool ok = write_output(handle, header, sizeof header);
    static const uint8_t zeros[8] = {};
    for (int i = 0; i < 47 && ok; ++i) ok = write_output(handle, zeros, sizeof zeros);
    return written(ok);
  };
  return run_save(palette_name,
                  {.extension = ".PAL",
                   .no_picture_copy = true,
                   .working_size = 100,
                   .screen_only = true,
                   .quiet_when_saved = true},
                  {.write = write});
}

SaveResult write_halo_pic(char* name, bool full_size) {
  PictureState& pic = viewer().pic;
  if (pic.vga_mode_selected) {
    beep();
    return SaveResult::saved;
  }
  narrow_to_halo(full_size);
  if (write_halo_palette(name) != SaveResult::saved) return SaveResult::saved;
  (void)run_save(name,
                 {.extension = ".PIC",
                  .no_picture_copy = true,
                  .message = "Packing data into Dr. Halo PIC format",
                  .screen_only = true},
                 {.write = [full_size](uint16_t handle) { return write_pic_planes(handle, full_size); }});
  return SaveResult::saved;
}

SaveResult write_halo_cut(char* name, bool full_size) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  if (pic.vga_mode_selected) {
    beep();
    return SaveResult::saved;
  }
  narrow_to_halo(full_size);
  if (write_halo_palette(name) != SaveResult::saved) return SaveResult::saved;
  const auto check = [&] {
    return halo_cut_row_room(save.width) > save.file_buffer_size ? SaveResult::no_memory : SaveResult::saved;
  };
  const auto write = [&](uint16_t handle) {
    draw_text(0, 0, colour(), "Packing data into Dr. Halo CUT format.");
    draw_text(1, 0, colour(), "Rows to do = ");
    return write_cut_rows(handle, save.width, save.height);
  };
  (void)run_save(name, {.extension = ".CUT", .need_whole_picture = true, .gather_16_colour = true},
                 {.check = check, .write = write});
  return SaveResult::saved;
}

}  // namespace gifview

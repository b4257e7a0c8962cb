// SPDX-License-Identifier: MIT
#include "programs/gifview/export/pictor_writer.h"

#include <cstdio>
#include <cstring>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "programs/gifview/export/save_block.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint16_t kBlockBytes = 8000;
constexpr uint16_t kUnpackedAt = 8100;
constexpr uint16_t kWorkingSize = 16200;

enum class Layout { packed_256, pictor_planes, pc_paint, no_room };

uint8_t least_frequent(const uint8_t* data, uint16_t count) {
  uint8_t seen[256] = {};
  for (uint16_t i = 0; i < count; ++i) {
    if (seen[data[i]] < 255) ++seen[data[i]];
  }
  int best = 0;
  for (int v = 1; v < 256; ++v) {
    if (seen[v] < seen[best]) best = v;
  }
  return static_cast<uint8_t>(best);
}

// Collects unpacked bytes and writes each full block.
struct BlockWriter {
  ByteSink sink;
  uint16_t fill = 0;
  uint16_t blocks = 0;
  bool failed = false;

  uint8_t* unpacked() const { return viewer().save.file_buffer + kUnpackedAt; }
  void flush() {
    if (fill == 0 || failed) return;
    uint8_t* const packed = viewer().save.file_buffer;
    const uint16_t n = pack_pictor_block(unpacked(), fill, packed);
    failed = !sink.put(packed, n);
    ++blocks;
    fill = 0;
  }
  void put(const uint8_t* bytes, uint32_t count) {
    while (count > 0 && !failed) {
      const uint32_t n = std::min<uint32_t>(count, kBlockBytes - fill);
      std::memcpy(unpacked() + fill, bytes, n);
      fill = static_cast<uint16_t>(fill + n);
      bytes += n;
      count -= n;
      if (fill == kBlockBytes) flush();
    }
  }
};

void pack_picture(BlockWriter& out, Layout layout) {
  PictureState& pic = viewer().pic;
  const uint32_t w = viewer().save.width, h = pic.screen_height;
  if (layout == Layout::pictor_planes) {
    // The planar save holds the planes 3, 2, 1, 0; rows of the rounded-up byte count.
    const uint32_t row_bytes = (w + 7) / 8;
    for (int plane = 0; plane < 4; ++plane) {
      const uint32_t quarter = uint32_t(3 - plane) * row_bytes * h;
      for (uint32_t y = h; y-- > 0;)
        out.put(save_block_bytes_at(quarter + y * row_bytes, row_bytes), row_bytes);
      out.flush();
    }
    return;
  }
  if (layout == Layout::packed_256) {
    for (uint32_t y = h; y-- > 0;) out.put(save_block_bytes_at(y * w, w), w);
  } else {
    // Two pixels a byte; an odd last pixel keeps the low half 0.
    uint8_t* const row = writer_lines().pictor_row;
    const uint32_t row_bytes = (w + 1) / 2;
    for (uint32_t y = h; y-- > 0;) {
      const uint8_t* pixels = save_block_bytes_at(y * w, w);
      for (uint32_t i = 0; i < row_bytes; ++i) {
        const uint8_t low = 2 * i + 1 < w ? pixels[2 * i + 1] & 0x0F : 0;
        row[i] = static_cast<uint8_t>((pixels[2 * i] << 4) | low);
      }
      out.put(row, row_bytes);
    }
  }
  out.flush();
}

SaveResult write_header_and_palette(const ByteSink& sink, Layout layout, uint16_t& palette_bytes) {
  PictureState& pic = viewer().pic;
  uint8_t header[17];
  formats::write_le16(header, 0x1234);
  formats::write_le16(header + 2, viewer().save.width);
  formats::write_le16(header + 4, pic.screen_height);
  formats::write_le16(header + 6, 0);
  formats::write_le16(header + 8, 0);
  header[10] = layout == Layout::packed_256 ? 0x08 : layout == Layout::pictor_planes ? 0x31 : 0x04;
  header[11] = 0xFF;
  const bool sixteen = layout != Layout::packed_256;
  header[12] = !sixteen ? 'L' : (pic.mode_available[kEga480] && pic.screen_height > 350) ? 'M' : 'G';
  formats::write_le16(header + 13, sixteen ? 3 : 4);
  palette_bytes = sixteen ? 16 : 768;
  formats::write_le16(header + 15, palette_bytes);
  if (!sink.put(header, sizeof header)) return SaveResult::write_failed;
  uint8_t palette[768 + 2] = {};
  if (sixteen) {
    std::memcpy(palette, pic.ega_palette, 16);
  } else {
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) palette[3 * i + c] = static_cast<uint8_t>(pic.palette[i][c] >> 2);
    }
  }
  return written(sink.put(palette, palette_bytes + 2u));
}

// Gets the picture into the save block in the layout the user picks.
Layout take_picture() {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  const uint8_t colour = static_cast<uint8_t>(pic.text_color);
  if (pic.vga_mode_selected) return Layout::packed_256;
  if (ask_yes_no(2, 0, "Do you want a Pictor file?  ") == 'Y') {
    restore_band(0, 80);
    // A picture narrower than a byte's eight pixels takes more room in planes than gathered.
    if (planar_band_bytes(pic.screen_height) > save.block_bytes) return Layout::no_room;
    save_band(0, pic.screen_height - 1);
    return Layout::pictor_planes;
  }
  draw_text(3, 0, colour, "Please wait while I gather EGA data");
  wait_a_moment();
  restore_band(0, 80);
  gather_lines(0, pic.screen_height - 1);
  return Layout::pc_paint;
}

}  // namespace

uint16_t pack_pictor_block(const uint8_t* data, uint16_t count, uint8_t* out) {
  const uint8_t escape = least_frequent(data, count);
  uint16_t n = 5;
  for (uint16_t i = 0; i < count;) {
    const uint8_t v = data[i];
    uint16_t run = 1;
    while (i + run < count && data[i + run] == v) ++run;
    if (run > 2 || v == escape) {
      out[n++] = escape;
      if (run < 256) {
        out[n++] = static_cast<uint8_t>(run);
      } else {
        out[n++] = 0;
        formats::write_le16(out + n, run);
        n = static_cast<uint16_t>(n + 2);
      }
      out[n++] = v;
    } else {
      for (uint16_t k = 0; k < run; ++k) out[n++] = v;
    }
    i = static_cast<uint16_t>(i + run);
  }
  formats::write_le16(out, n);
  formats::write_le16(out + 2, count);
  out[4] = escape;
  return n;
}

SaveResult write_pictor(char* name) {
  PictureState& pic = viewer().pic;
  Layout layout = Layout::no_room;
  const auto check = [&] {
    layout = take_picture();
    return layout == Layout::no_room ? SaveResult::no_memory : SaveResult::saved;
  };
  const auto write = [&](uint16_t handle) {
    const ByteSink sink = file_sink(handle);
    uint16_t palette_bytes = 0;
    if (write_header_and_palette(sink, layout, palette_bytes) != SaveResult::saved)
      return SaveResult::write_failed;
    char text[48];
    std::snprintf(text, sizeof text, "Packing data into %s format.",
                  layout == Layout::pc_paint ? "PC Paint" : "Pictor");
    draw_text(2, 0, static_cast<uint8_t>(pic.text_color), text);
    BlockWriter blocks;
    blocks.sink = sink;
    pack_picture(blocks, layout);
    if (blocks.failed) return SaveResult::write_failed;
    // The count of blocks goes back into the header once they are all written.
    uint32_t at = 0;
    uint8_t count[2];
    formats::write_le16(count, blocks.blocks);
    return written(pc::dos_seek(handle, 17 + palette_bytes, pc::kSeekSet, at) == pc::kDosOk &&
                   write_output(handle, count, 2));
  };
  (void)run_save(name, {.extension = ".PIC", .need_whole_picture = true, .working_size = kWorkingSize},
                 {.check = check, .write = write});
  return SaveResult::saved;
}

}  // namespace gifview

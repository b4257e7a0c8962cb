// SPDX-License-Identifier: MIT
#include "programs/gifview/gif_reader.h"

#include <cstring>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "programs/gifview/colour_mapping.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

void read_from_memory(const uint8_t* data, std::size_t size, uint8_t* buffer, uint16_t buffer_size) {
  GifReader& reader = viewer().reader;
  reader = GifReader{};
  reader.memory = data;
  reader.memory_left = size;
  reader.file_buffer = buffer;
  reader.file_buffer_size = buffer_size;
}

bool refill_buffer() {
  GifReader& reader = viewer().reader;
  if (reader.at_end || reader.failed) return false;
  uint16_t done = 0;
  if (reader.memory) {
    done = static_cast<uint16_t>(std::min<std::size_t>(reader.memory_left, reader.file_buffer_size));
    std::memcpy(reader.file_buffer, reader.memory, done);
    reader.memory += done;
    reader.memory_left -= done;
  } else if (pc::dos_read(reader.file_handle, reader.file_buffer, reader.file_buffer_size, done) != 0) {
    reader.failed = true;
    return false;
  }
  if (done == 0) {
    reader.at_end = true;
    return false;
  }
  reader.buffer_pos = 0;
  reader.buffer_left = done;
  return true;
}

static void read_colour_table(Rgb* table, int entries) {
  GifReader& reader = viewer().reader;
  for (int i = 0; i < entries; ++i) {
    for (int c = 0; c < 3; ++c) {
      uint8_t byte = 0;
      read_byte(reader, byte);
      table[i][c] = byte;
    }
  }
}

static uint16_t read_word() {
  GifReader& reader = viewer().reader;
  uint8_t bytes[2] = {};
  read_byte(reader, bytes[0]);
  read_byte(reader, bytes[1]);
  return formats::read_le16(bytes);
}

int open_picture(const char* path, bool count_ega_colours) {
  GifReader& reader = viewer().reader;
  reader = GifReader{};
  if (pc::dos_open(path, pc::kOpenRead, reader.file_handle) != 0) return -1;
  reader.file_open = true;
  const uint16_t size = heap_largest_block();
  reader.file_buffer = size ? static_cast<uint8_t*>(pc::near_malloc(size)) : nullptr;
  if (!reader.file_buffer) {
    close_picture();
    return -3;
  }
  reader.file_buffer_size = size;
  return read_header(count_ega_colours);
}

void close_picture() {
  GifReader& reader = viewer().reader;
  if (reader.file_open) pc::dos_close(reader.file_handle);
  reader.file_open = false;
  if (reader.file_buffer && !reader.memory) pc::near_free(reader.file_buffer);
  reader.file_buffer = nullptr;
}

int read_header(bool count_ega_colours) {
  GifReader& reader = viewer().reader;
  PictureState& pic = viewer().pic;
  uint8_t header[13] = {};
  for (uint8_t& byte : header) {
    if (!read_byte(reader, byte)) return -2;
  }
  if (std::memcmp(header, "GIF87a", 6) != 0) return -2;
  pic.screen_width = formats::read_le16(header + 6);
  pic.screen_height = formats::read_le16(header + 8);
  pic.vga256 = 0;
  pic.vga_mode_selected = 0;
  pic.palette_source = 0;
  decide_colour_depth();
  const uint8_t flags = header[10];
  pic.bits_per_pixel = (flags & 7) + 1;
  if (flags & 0x80) {
    const int entries = 1 << pic.bits_per_pixel;
    read_colour_table(pic.palette, entries);
    pic.color_count = static_cast<uint16_t>(entries);
    pic.active_palette = pic.palette;
    pic.palette_source = 1;
  }
  if (!count_ega_colours) return 0;
  pic.color_count = static_cast<uint16_t>(1 << pic.bits_per_pixel);
  if (pic.vga256) return 0;
  return map_colours(pic.color_count);
}

int next_block() {
  GifReader& reader = viewer().reader;
  uint8_t byte = 0;
  while (read_byte(reader, byte)) {
    if (byte == 0x2C) return 1;
    if (byte == 0x3B) return 0;
    if (byte != 0x21) continue;
    uint8_t label = 0, count = 0;
    if (!read_byte(reader, label)) return 0;
    while (read_byte(reader, count) && count != 0) {
      for (int i = 0; i < count; ++i) {
        if (!read_byte(reader, byte)) return 0;
      }
    }
  }
  return 0;
}

void read_image_descriptor() {
  GifReader& reader = viewer().reader;
  PictureState& pic = viewer().pic;
  pic.image_left = read_word();
  pic.image_top = read_word();
  pic.image_width = read_word();
  pic.image_height = read_word();
  uint8_t flags = 0;
  read_byte(reader, flags);
  pic.line_width = pic.image_width;
  pic.image_rows = pic.image_height;
  pic.interlaced = flags & 0x40;
  if (flags & 0x80) {
    pic.bits_per_pixel = (flags & 7) + 1;
    const int entries = 1 << pic.bits_per_pixel;
    read_colour_table(pic.local_palette, entries);
    pic.active_palette = pic.local_palette;
    if (pic.color_count == 0) pic.color_count = static_cast<uint16_t>(entries);
    if (pic.palette_source == 0) pic.palette_source = 2;
  } else {
    pic.active_palette = pic.palette;
  }
}

// The decoder takes the bytes straight from the read buffer; the reader stands after them again
// when it returns.
static bool refill_input(void*, formats::LzwInput& input) {
  GifReader& reader = viewer().reader;
  if (!refill_buffer()) {
    input.failed = reader.failed;
    return false;
  }
  input.next = reader.file_buffer + reader.buffer_pos;
  input.left = reader.buffer_left;
  return true;
}

int decode_image([[maybe_unused]] LzwWork& work, uint8_t* line, LineWriter& writer) {
  GifReader& reader = viewer().reader;
  const PictureState& pic = viewer().pic;
  formats::LzwInput input;
  input.next = reader.file_buffer + reader.buffer_pos;
  input.left = reader.buffer_left;
  input.refill = refill_input;
  input.failed = reader.failed;
  const int result =
      formats::decode_image(input, {pic.line_width, pic.pixel_map}, line, writer, decode_tables());
  reader.buffer_pos = static_cast<uint16_t>(input.next - reader.file_buffer);
  reader.buffer_left = input.left;
  return result;
}

}  // namespace gifview

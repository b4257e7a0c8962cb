// SPDX-License-Identifier: MIT
#include "programs/animplay/stills/ilbm.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/byte_order.h"
#include "formats/byte_run1.h"
#include "platform/pc.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/stills/far_memory.h"
#include "programs/animplay/stills/read_buffer.h"

namespace animplay {

namespace {

constexpr int32_t id_ilbm = chunk_id("ILBM");
constexpr int32_t id_pbm = chunk_id("PBM ");
constexpr int32_t id_bmhd = chunk_id("BMHD");
constexpr int32_t id_cmap = chunk_id("CMAP");
constexpr int32_t id_grab = chunk_id("GRAB");
constexpr int32_t id_crng = chunk_id("CRNG");
constexpr int32_t id_dpps = chunk_id("DPPS");
constexpr int32_t id_dpan = chunk_id("DPAN");
constexpr int32_t id_tiny = chunk_id("TINY");
constexpr int32_t id_body = chunk_id("BODY");

constexpr int kMaxPlanesRead = 9;  // eight drawn and a mask

// One picture read: what the caller asked for and what the chunks gave so far.
struct PictureRead {
  PictureInfo* info = nullptr;
  uint8_t* palette = nullptr;
  SizeHook size_hook = nullptr;
  BitmapHeader header;
  bool header_known = false;
  uint32_t colours[256] = {};
  int colour_count = 0;
  int range_count = 0;
};

// The body's data pass through this buffer, refilled before each row of each plane.
struct BodyBuffer {
  uint8_t bytes[kBodyBufferBytes];
  int fill = 0;
  int index = 0;
};

int worst_case_row(int row_bytes) {
  return row_bytes + (row_bytes + 127) / 128;
}

int32_t refill_body(IffGroup& form, BodyBuffer& buffer, int worst) {
  const int left = buffer.fill - buffer.index;
  if (left >= worst) return iff_ok;
  std::memmove(buffer.bytes, buffer.bytes + buffer.index, left);
  buffer.index = 0;
  buffer.fill = left;
  const int32_t more = std::min<int32_t>(kBodyBufferBytes - left, form.chunk_size - form.bytes_read);
  if (const int32_t status = read_chunk_bytes(form, buffer.bytes + left, more); status != iff_ok)
    return status;
  buffer.fill += more;
  return iff_ok;
}

// One row of one plane (or of bytes) from the body into `out`.
int32_t decode_row(IffGroup& form, BodyBuffer& buffer, uint8_t compression, uint8_t* out, int row_bytes) {
  if (const int32_t status = refill_body(form, buffer, worst_case_row(row_bytes)); status != iff_ok) {
    return status;
  }
  const int left = buffer.fill - buffer.index;
  if (compression == 0) {
    if (left < row_bytes) return iff_bad_form;
    std::memcpy(out, buffer.bytes + buffer.index, row_bytes);
    buffer.index += row_bytes;
    return iff_ok;
  }
  const int used = formats::unpack_byte_runs(buffer.bytes + buffer.index, left, out, row_bytes);
  if (used < 0) return iff_bad_form;
  buffer.index += used;
  return iff_ok;
}

// Bit planes: plane p of a row sets bit value 2^p of its pixels; a mask plane is read, not drawn.
int32_t decode_planar_body(IffGroup& form, const BitmapHeader& h, ScreenBitmap& bitmap) {
  const int row_bytes = (h.width + 15) / 16 * 2;
  const int rows = std::min<int>(bitmap.height, h.height);
  // Pixels past the picture's width are the rows' padding, not picture: they are left alone.
  const int pixels =
      std::min({static_cast<int>(bitmap.bytes_per_row), row_bytes * 8, static_cast<int>(h.width)});
  const int planes_drawn = std::min<int>(h.planes, 8);
  const int planes_read = h.planes + (h.masking == 1 ? 1 : 0);
  if (h.compression > 1 || 2 * worst_case_row(row_bytes) > kBodyBufferBytes || planes_read > kMaxPlanesRead) {
    return iff_internal;
  }
  FarBlock plane_rows;
  if (!far_allocate(plane_rows, kMaxPlanesRead * row_bytes)) return iff_internal;
  std::memset(plane_rows.bytes, 0, plane_rows.size);
  BodyBuffer buffer;
  std::vector<uint8_t> line(pixels);
  int32_t status = iff_ok;
  for (int y = 0; y < rows && status == iff_ok; ++y) {
    for (int p = 0; p < planes_read && status == iff_ok; ++p) {
      status = decode_row(form, buffer, h.compression, plane_rows.bytes + p * row_bytes, row_bytes);
    }
    if (status != iff_ok) break;
    for (int x = 0; x < pixels; ++x) {
      const int byte = x >> 3, shift = 7 - (x & 7);
      uint8_t pixel = 0;
      for (int p = 0; p < planes_drawn; ++p) {
        pixel |= static_cast<uint8_t>(((plane_rows.bytes[p * row_bytes + byte] >> shift) & 1) << p);
      }
      line[x] = pixel;
    }
    pc::copy_to_far(bitmap.row(y), line.data(), pixels);
  }
  far_free(plane_rows);
  return status;
}

// A byte per pixel, rows of even length.
int32_t decode_chunky_body(IffGroup& form, const BitmapHeader& h, ScreenBitmap& bitmap) {
  const int row_bytes = (h.width + 1) & ~1;
  const int rows = std::min<int>(bitmap.height, h.height);
  const int kept = std::min({static_cast<int>(bitmap.bytes_per_row), row_bytes, static_cast<int>(h.width)});
  if (h.compression > 1 || worst_case_row(row_bytes) > kBodyBufferBytes) return iff_internal;
  FarBlock row;
  if (!far_allocate(row, row_bytes)) return iff_internal;
  BodyBuffer buffer;
  int32_t status = iff_ok;
  for (int y = 0; y < rows && status == iff_ok; ++y) {
    status = decode_row(form, buffer, h.compression, row.bytes, row_bytes);
    if (status == iff_ok) pc::copy_to_far(bitmap.row(y), row.bytes, kept);
  }
  far_free(row);
  return status;
}

int32_t read_bitmap_header(IffGroup& form, PictureRead& read) {
  uint8_t b[20];
  if (const int32_t status = read_chunk_bytes(form, b, 20); status != iff_ok) return status;
  BitmapHeader& h = read.header;
  h.width = formats::read_be16(b);
  h.height = formats::read_be16(b + 2);
  h.x = static_cast<int16_t>(formats::read_be16(b + 4));
  h.y = static_cast<int16_t>(formats::read_be16(b + 6));
  h.planes = b[8];
  h.masking = b[9];
  h.compression = b[10];
  h.pad = b[11];
  h.transparent_colour = formats::read_be16(b + 12);
  h.x_aspect = b[14];
  h.y_aspect = b[15];
  h.page_width = formats::read_be16(b + 16);
  h.page_height = formats::read_be16(b + 18);
  read.header_known = true;
  return iff_ok;
}

int32_t read_cycle_range(IffGroup& form, PictureRead& read) {
  PictureInfo& info = *read.info;
  if (info.cycle_ranges == nullptr || read.range_count >= info.cycle_range_room) return iff_ok;
  uint8_t b[8];
  if (const int32_t status = read_chunk_bytes(form, b, 8); status != iff_ok) return status;
  CycleRange& range = info.cycle_ranges[read.range_count++];
  range.counter = formats::read_be16(b);
  range.rate = convert_crng_rate(formats::read_be16(b + 2));
  range.flags = formats::read_be16(b + 4);
  range.low = std::min(b[6], b[7]);
  range.high = std::max(b[6], b[7]);
  return iff_ok;
}

void take_body_fields(PictureInfo& info, const BitmapHeader& h) {
  info.width = h.width;
  info.height = h.height;
  info.x = h.x;
  info.y = h.y;
  info.planes = h.planes;
  info.masking = h.masking;
  info.x_aspect = h.x_aspect;
  info.y_aspect = h.y_aspect;
  info.page_width = h.page_width;
  info.page_height = h.page_height;
  info.fill_colour = static_cast<uint8_t>(h.transparent_colour);
}

int32_t read_body(IffGroup& form, PictureRead& read, bool planar) {
  PictureInfo& info = *read.info;
  take_body_fields(info, read.header);
  if (info.flags & kPictureHeaderOnly) return iff_done;
  if (read.size_hook != nullptr && read.size_hook(info, info.width, info.height) != 0) return iff_mangled;
  if (info.destination == nullptr) return iff_internal;
  const int32_t status = planar ? decode_planar_body(form, read.header, *info.destination)
                                : decode_chunky_body(form, read.header, *info.destination);
  return status == iff_ok ? iff_done : status;
}

// The chunks of the picture's form, until its body has been drawn or something failed.
int32_t read_form_chunks(IffGroup& form, PictureRead& read, bool planar) {
  PictureInfo& info = *read.info;
  for (;;) {
    const int32_t id = next_chunk_in_form(form);
    if (id == iff_end_of_group) return iff_bad_form;
    if (id < 0) return id;
    int32_t status = iff_ok;
    if (id == id_bmhd) {
      status = read_bitmap_header(form, read);
    } else if (id == id_cmap) {
      read.colour_count = 256;
      status = read_colour_map(form, read.colours, read.colour_count, convert_map_colour);
      info.flags |= kPictureColoursRead;
    } else if (id == id_grab) {
      uint8_t b[4];
      status = read_chunk_bytes(form, b, 4);
      info.hot_spot_x = static_cast<int16_t>(formats::read_be16(b));
      info.hot_spot_y = static_cast<int16_t>(formats::read_be16(b + 2));
      info.flags |= kPictureGrabRead;
    } else if (id == id_crng) {
      status = read_cycle_range(form, read);
    } else if (id == id_dpps) {
      if (info.page_settings != nullptr) status = read_chunk_bytes(form, info.page_settings, 110);
    } else if (id == id_dpan) {
      return iff_animation;
    } else if ((id == id_tiny || id == id_body) && !read.header_known) {
      return iff_bad_form;
    } else if (id == id_body) {
      return read_body(form, read, planar);
    }
    if (status != iff_ok) return status;
  }
}

}  // namespace

uint16_t convert_crng_rate(uint16_t stored) {
  // The file counts in 1/16384 of a step per 60th of a second; cycling ticks are 18.2 a second.
  if (stored < 4915) return static_cast<uint16_t>(uint32_t{stored} * 60 / 18);
  return 16384;
}

uint32_t convert_map_colour(uint8_t red, uint8_t green, uint8_t blue, int) {
  const auto level = [](uint8_t c) { return static_cast<uint32_t>(c < 4 ? 0 : (c | 3)); };
  return level(blue) | level(green) << 8 | level(red) << 16;
}

int32_t refuse_group(IffGroup&) {
  return iff_bad_form;
}

int32_t picture_form_handler(IffGroup& file) {
  PictureRead& read = *static_cast<PictureRead*>(file.handlers->client);
  if (file.subtype != id_ilbm && file.subtype != id_pbm) return iff_bad_form;
  IffGroup form;
  int32_t status = open_group(file, form);
  if (status != iff_ok) return status;
  status = read_form_chunks(form, read, file.subtype == id_ilbm);
  if (status != iff_done) return status;
  close_group(form);
  if (read.palette != nullptr) {
    for (int i = 0; i < read.colour_count; ++i) {
      for (int c = 0; c < 4; ++c) read.palette[i * 4 + c] = static_cast<uint8_t>(read.colours[i] >> (8 * c));
    }
  }
  return iff_done;
}

int32_t read_picture(uint16_t handle, PictureInfo& info, uint8_t* palette, SizeHook size_hook) {
  int32_t& last_picture_status = player().last_picture_status;
  PictureRead read;
  read.info = &info;
  read.palette = palette;
  read.size_hook = size_hook;
  info.hot_spot_x = 0;
  info.hot_spot_y = 0;
  IffHandlers handlers;
  handlers.list = refuse_group;
  handlers.prop = refuse_group;
  handlers.form = picture_form_handler;
  handlers.cat = refuse_group;
  handlers.client = &read;
  buffer_start();
  last_picture_status = read_iff_file(handle, handlers);
  buffer_end();
  return last_picture_status;
}

}  // namespace animplay

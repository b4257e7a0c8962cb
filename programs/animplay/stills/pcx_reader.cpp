// SPDX-License-Identifier: MIT
#include "programs/animplay/stills/pcx_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "programs/animplay/stills/far_memory.h"
#include "programs/animplay/stills/read_buffer.h"

namespace animplay {

namespace {

constexpr uint16_t kHeaderBytes = 68;
constexpr uint16_t kHeaderBuffer = 72;
constexpr int32_t kDataStart = 128;
constexpr int32_t kPaletteTail = 769;

struct PcxHeader {
  uint8_t manufacturer, version, encoding, bits_per_pixel;
  uint16_t x_min, y_min, x_max, y_max, h_resolution, v_resolution;
  const uint8_t* colours;  // 16 x red, green, blue
  uint8_t planes;
  uint16_t bytes_per_line;
};

PcxHeader parse_header(const uint8_t* b) {
  PcxHeader h;
  h.manufacturer = b[0];
  h.version = b[1];
  h.encoding = b[2];
  h.bits_per_pixel = b[3];
  h.x_min = formats::read_le16(b + 4);
  h.y_min = formats::read_le16(b + 6);
  h.x_max = formats::read_le16(b + 8);
  h.y_max = formats::read_le16(b + 10);
  h.h_resolution = formats::read_le16(b + 12);
  h.v_resolution = formats::read_le16(b + 14);
  h.colours = b + 16;
  h.planes = b[65];
  h.bytes_per_line = formats::read_le16(b + 66);
  return h;
}

bool header_fits(const PcxHeader& h) {
  if (h.manufacturer != 10 || (h.version != 2 && h.version != 3 && h.version != 5) || h.encoding != 1) {
    return false;
  }
  if (h.bits_per_pixel != 1 && h.planes != 1) return false;
  // Only these pixel layouts exist; any other would be read as something it is not.
  const uint8_t bpp = h.bits_per_pixel;
  return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
}

void set_entry(uint8_t* palette, int i, uint8_t red, uint8_t green, uint8_t blue) {
  palette[i * 4] = blue;
  palette[i * 4 + 1] = green;
  palette[i * 4 + 2] = red;
  palette[i * 4 + 3] = 0;
}

// The 256 colours after the marker byte 12 at the end of the file; false when there are none.
bool read_tail_palette(uint16_t handle, uint8_t* palette) {
  uint8_t tail[kPaletteTail];
  uint32_t position = 0;
  bool found = false;
  if (pc::dos_seek(handle, -kPaletteTail, pc::kSeekEnd, position) == pc::kDosOk &&
      read_from_dos(handle, tail, kPaletteTail) == kPaletteTail && tail[0] == 12) {
    for (int i = 0; i < 256; ++i) set_entry(palette, i, tail[1 + i * 3], tail[2 + i * 3], tail[3 + i * 3]);
    found = true;
  }
  pc::dos_seek(handle, kDataStart, pc::kSeekSet, position);
  return found;
}

int take_palette(uint16_t handle, const PcxHeader& h, int bits, uint8_t* palette) {
  if (h.bits_per_pixel == 2 && h.planes == 1) {
    set_entry(palette, 0, 0, 0, 0);
    set_entry(palette, 1, 0x55, 0xFF, 0xFF);
    set_entry(palette, 2, 0xFF, 0x55, 0xFF);
    set_entry(palette, 3, 0xFF, 0xFF, 0xFF);
    return pcx_ok;
  }
  if (h.bits_per_pixel == 1 && h.planes == 1) {
    set_entry(palette, 0, 0, 0, 0);
    set_entry(palette, 1, 0xFF, 0xFF, 0xFF);
    return pcx_ok;
  }
  if (h.version == 5 && bits == 8 && read_tail_palette(handle, palette)) return pcx_ok;
  if (bits == 8) return pcx_no_palette;
  std::memset(palette, 0, kPaletteBytes);
  const int count = std::min(1 << std::min(bits, 4), 16);
  for (int i = 0; i < count; ++i)
    set_entry(palette, i, h.colours[i * 3], h.colours[i * 3 + 1], h.colours[i * 3 + 2]);
  return pcx_ok;
}

void fill_info(PictureInfo& info, const PcxHeader& h, int bits) {
  info.width = static_cast<uint16_t>(h.x_max - h.x_min + 1);
  info.height = static_cast<uint16_t>(h.y_max - h.y_min + 1);
  info.planes = static_cast<uint16_t>(bits);
  info.x_aspect = 1;
  info.y_aspect = 1;
  info.page_width = h.h_resolution;
  info.page_height = h.v_resolution;
  info.fill_colour = 15;
  info.x = 0;
  info.y = 0;
  info.hot_spot_x = 0;
  info.hot_spot_y = 0;
}

// A line of the file; once the data have ended, the rest is zeros without fetching them one by one.
void read_line(uint16_t handle, PcxRun& run, uint8_t* out, int count) {
  start_pcx_row(run);
  std::memset(out, 0, count);
  for (int i = 0; i < count && !run.ended; ++i) out[i] = fetch_pcx_byte(handle, run);
}

// Bit planes of one bit per pixel: plane j sets bit value 2^j.
void decode_planar_row(uint16_t handle, const PcxHeader& h, int kept, int stride, int n, int width,
                       PcxRun& run, uint8_t* plane_rows, std::vector<uint8_t>& pixels) {
  start_pcx_row(run);
  const int stored = std::min(n, stride);
  // Once the data have ended the rest is zeros, without fetching them one by one.
  std::memset(plane_rows, 0, static_cast<std::size_t>(kept) * stride);
  for (int j = 0; j < std::max<int>(1, h.planes) && !run.ended; ++j) {
    for (int i = 0; i < h.bytes_per_line && !run.ended; ++i) {
      const uint8_t byte = fetch_pcx_byte(handle, run);
      if (j < kept && i < stored) plane_rows[j * stride + i] = byte;
    }
  }
  const int count = std::min(stored * 8, width);
  pixels.assign(count, 0);
  for (int x = 0; x < count; ++x) {
    const int byte = x >> 3, shift = 7 - (x & 7);
    uint8_t pixel = 0;
    for (int j = 0; j < kept; ++j)
      pixel |= static_cast<uint8_t>(((plane_rows[j * stride + byte] >> shift) & 1) << j);
    pixels[x] = pixel;
  }
}

// Several pixels to a byte in one plane, the leftmost in the high bits.
void unpack_pixels(const uint8_t* line, int bits, int count, std::vector<uint8_t>& pixels) {
  const int per_byte = 8 / bits;
  const uint8_t mask = static_cast<uint8_t>((1 << bits) - 1);
  pixels.assign(count, 0);
  for (int x = 0; x < count; ++x) {
    const int shift = 8 - bits * (x % per_byte + 1);
    pixels[x] = static_cast<uint8_t>((line[x / per_byte] >> shift) & mask);
  }
}

int read_rows(uint16_t handle, const PcxHeader& h, int bits, ScreenBitmap& bitmap, int width, int height) {
  const int rows = std::min<int>(bitmap.height, height);
  const int kept = std::min(bits, 8);
  const int stride = (bitmap.width + 15) / 16 * 2;
  const bool planar = h.bits_per_pixel == 1;
  FarBlock plane_rows, line;
  if (!far_allocate(plane_rows, kept * stride)) return pcx_no_memory;
  if (!far_allocate(line, planar ? 1 : h.bytes_per_line)) {
    far_free(plane_rows);
    return pcx_no_memory;
  }
  buffer_start();
  const int n = std::min<int>(bitmap.bytes_per_row, h.bytes_per_line);
  std::vector<uint8_t> pixels;
  PcxRun run;
  for (int y = 0; y < rows; ++y) {
    if (planar) {
      decode_planar_row(handle, h, kept, stride, n, width, run, plane_rows.bytes, pixels);
    } else {
      read_line(handle, run, line.bytes, h.bytes_per_line);
      const int count = std::min({n * (8 / h.bits_per_pixel), static_cast<int>(bitmap.bytes_per_row), width});
      if (h.bits_per_pixel == 8) {
        pixels.assign(line.bytes, line.bytes + count);
      } else {
        unpack_pixels(line.bytes, h.bits_per_pixel, count, pixels);
      }
    }
    pc::copy_to_far(bitmap.row(y), pixels.data(), pixels.size());
  }
  buffer_end();
  far_free(line);
  far_free(plane_rows);
  return pcx_ok;
}

int read_header_and_palette(uint16_t handle, uint8_t* buffer, PictureInfo& info, uint8_t* palette,
                            SizeHook size_hook, PcxHeader& h) {
  uint32_t position = 0;
  if (read_from_dos(handle, buffer, kHeaderBytes) != kHeaderBytes) return pcx_bad_header;
  if (pc::dos_seek(handle, kDataStart, pc::kSeekSet, position) != pc::kDosOk) return pcx_bad_header;
  h = parse_header(buffer);
  if (!header_fits(h)) return pcx_bad_header;
  const int bits = h.bits_per_pixel * h.planes;
  fill_info(info, h, bits);
  if (palette != nullptr) {
    if (const int result = take_palette(handle, h, bits, palette); result != pcx_ok) return result;
  }
  if (size_hook != nullptr && size_hook(info, info.width, info.height) != 0) return pcx_bad_header;
  return pcx_ok;
}

}  // namespace

uint8_t fetch_pcx_byte(uint16_t handle, PcxRun& run) {
  return formats::fetch_pcx_byte(run, [handle] { return buffered_read_byte(handle); });
}

int read_pcx(uint16_t handle, PictureInfo& info, uint8_t* palette, SizeHook size_hook) {
  auto* buffer = static_cast<uint8_t*>(pc::near_malloc(kHeaderBuffer));
  if (buffer == nullptr) return pcx_bad_header;
  PcxHeader h{};
  int result = read_header_and_palette(handle, buffer, info, palette, size_hook, h);
  if (result == pcx_ok && info.destination != nullptr) {
    const int bits = h.bits_per_pixel * h.planes;
    result = read_rows(handle, h, bits, *info.destination, info.width, info.height);
  }
  pc::near_free(buffer);
  return result;
}

}  // namespace animplay

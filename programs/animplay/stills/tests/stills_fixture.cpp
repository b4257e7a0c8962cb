// SPDX-License-Identifier: MIT
#include "programs/animplay/stills/tests/stills_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "disk/stills/still_writers.h"
#include "formats/byte_run1.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "programs/animplay/stills/ilbm.h"
#include "programs/animplay/stills/pcx_reader.h"

namespace stills_test {

// The packer of the formats: the crafted bodies owe nothing to the readers under test.
using formats::pack_byte_runs;

Indexed pattern_picture(int width, int height, int colours) {
  Indexed p;
  p.width = width;
  p.height = height;
  p.pixels.resize(width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      p.pixels[y * width + x] = static_cast<uint8_t>((x / 3 + y * 7 + x * y / 50) % colours);
  }
  for (int i = 0; i < colours; ++i) {
    p.colours.push_back({static_cast<uint8_t>(i * 37 + 5), static_cast<uint8_t>(255 - i),
                         static_cast<uint8_t>(i * 11 + 128)});
  }
  return p;
}

Bytes be16(uint16_t v) {
  return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
Bytes be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes text(const char* s) {
  return Bytes(s, s + std::strlen(s));
}

Bytes chunk(const char* id, const Bytes& data) {
  Bytes out = cat({text(id), be32(static_cast<uint32_t>(data.size())), data});
  if (data.size() & 1) out.push_back(0);
  return out;
}

Bytes form(const char* type, std::initializer_list<Bytes> chunks) {
  Bytes inside = text(type);
  for (const Bytes& c : chunks) inside.insert(inside.end(), c.begin(), c.end());
  return chunk("FORM", inside);
}

Bytes bmhd(int width, int height, int planes, int masking, int compression, int transparent) {
  // A test may give any value: the header holds its low 16 bits.
  const Bytes w = be16(static_cast<uint16_t>(width)), h = be16(static_cast<uint16_t>(height));
  return chunk("BMHD", cat({w, h, be16(0), be16(0),
                            Bytes{static_cast<uint8_t>(planes), static_cast<uint8_t>(masking),
                                  static_cast<uint8_t>(compression), 0},
                            be16(static_cast<uint16_t>(transparent)), Bytes{10, 11}, w, h}));
}

Bytes cmap(const std::vector<Rgb>& colours) {
  Bytes data;
  for (const Rgb& c : colours) data.insert(data.end(), {c.r, c.g, c.b});
  return chunk("CMAP", data);
}

Bytes crng(uint16_t rate, uint16_t flags, uint8_t low, uint8_t high) {
  return chunk("CRNG", cat({be16(0), be16(rate), be16(flags), Bytes{low, high}}));
}

Bytes planar_body(const Indexed& p, int planes, bool compress, bool mask) {
  const int row_bytes = (p.width + 15) / 16 * 2;
  Bytes body;
  Bytes plane(row_bytes);
  for (int y = 0; y < p.height; ++y) {
    for (int k = 0; k < planes + (mask ? 1 : 0); ++k) {
      std::fill(plane.begin(), plane.end(), 0);
      for (int x = 0; x < p.width; ++x) {
        const bool bit = k == planes ? true : ((p.at(x, y) >> k) & 1) != 0;
        if (bit) plane[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      const Bytes row = compress ? pack_byte_runs(plane.data(), row_bytes) : plane;
      body.insert(body.end(), row.begin(), row.end());
    }
  }
  return chunk("BODY", body);
}

Bytes chunky_body(const Indexed& p, bool compress) {
  const int row_bytes = (p.width + 1) & ~1;
  Bytes body, row(row_bytes);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < row_bytes; ++x) row[x] = x < p.width ? p.at(x, y) : 0;
    const Bytes packed = compress ? pack_byte_runs(row.data(), row_bytes) : row;
    body.insert(body.end(), packed.begin(), packed.end());
  }
  return chunk("BODY", body);
}

Bytes pcx_header(int version, int bits, int planes, int width, int height, int bytes_per_line,
                 const std::vector<Rgb>& colours16) {
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = static_cast<uint8_t>(version);
  h[2] = 1;
  h[3] = static_cast<uint8_t>(bits);
  h[8] = static_cast<uint8_t>(width - 1);
  h[9] = static_cast<uint8_t>((width - 1) >> 8);
  h[10] = static_cast<uint8_t>(height - 1);
  h[11] = static_cast<uint8_t>((height - 1) >> 8);
  h[12] = 75;
  h[14] = 75;
  for (std::size_t i = 0; i < colours16.size() && i < 16; ++i) {
    h[16 + i * 3] = colours16[i].r;
    h[17 + i * 3] = colours16[i].g;
    h[18 + i * 3] = colours16[i].b;
  }
  h[65] = static_cast<uint8_t>(planes);
  h[66] = static_cast<uint8_t>(bytes_per_line);
  h[67] = static_cast<uint8_t>(bytes_per_line >> 8);
  return h;
}

int run_tool(const bh_test::ScratchDir& dir, const std::string& command) {
  const std::string line = "cd '" + dir.path() + "' && " + command;
  return std::system(line.c_str());
}

void write_ppm(const bh_test::ScratchDir& dir, const std::string& name, const Indexed& p) {
  std::string out = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  for (uint8_t index : p.pixels) {
    const Rgb& c = p.colours[index];
    out.push_back(static_cast<char>(c.r));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.b));
  }
  dir.write(name, out);
}

void write_pbm_mask(const bh_test::ScratchDir& dir, const std::string& name, int width, int height) {
  // In a PBM 1 is black; ppmtoilbm takes black mask pixels as opaque.
  std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  out.append(static_cast<std::size_t>((width + 7) / 8) * height, static_cast<char>(0xFF));
  dir.write(name, out);
}

std::string pillow_python() {
  return "/usr/bin/python3";
}

void StillsMachine::SetUp() {
  pc::MachineOptions options = pc::headless_options();
  options.drives = {{'C', dir.path()}};
  ASSERT_FALSE(pc::make_headless_machine(options).has_value());
  char name[] = "C:\\ANIMPLAY.EXE";
  char* argv[] = {name, nullptr};
  pc::dos_enter_program(1, argv);
  ASSERT_TRUE(animplay::far_allocate(bitmap_memory, 64000));
  for (int r = 0; r < 200; ++r) bitmap.row_offset[r] = static_cast<uint16_t>(r * 320);
  for (pc::FarPtr& s : bitmap.segments) s = pc::MK_FP(bitmap_memory.segment, 0);
}

void StillsMachine::TearDown() {
  animplay::far_free(bitmap_memory);
  pc::dos_leave_program(0);
  pc::release_machine();
}

void StillsMachine::put(const std::string& name, const Bytes& bytes) const {
  dir.write(name, std::string(bytes.begin(), bytes.end()));
}

namespace {

uint16_t open_for_reading(const std::string& name) {
  uint16_t handle = 0;
  EXPECT_EQ(pc::dos_open(name, pc::kOpenRead, handle), pc::kDosOk) << name;
  return handle;
}

}  // namespace

int32_t StillsMachine::read_iff(const std::string& name) {
  std::memset(bitmap_memory.bytes, 0xEE, 64000);
  palette.fill(0x77);
  info.destination = &bitmap;
  info.cycle_ranges = ranges.data();
  info.cycle_range_room = range_room;
  const uint16_t handle = open_for_reading(name);
  const int32_t status = animplay::read_picture(handle, info, palette.data(), hook);
  pc::dos_close(handle);
  return status;
}

int StillsMachine::read_pcx_file(const std::string& name) {
  std::memset(bitmap_memory.bytes, 0xEE, 64000);
  palette.fill(0x77);
  info.destination = &bitmap;
  const uint16_t handle = open_for_reading(name);
  const int result = animplay::read_pcx(handle, info, palette.data(), hook);
  pc::dos_close(handle);
  return result;
}

uint8_t StillsMachine::pixel(int x, int y) const {
  return bitmap_memory.bytes[y * 320 + x];
}

Rgb StillsMachine::colour(int index) const {
  return {palette[index * 4 + 2], palette[index * 4 + 1], palette[index * 4]};
}

int StillsMachine::colour_differences(const Indexed& expected, int w, int h) const {
  int differ = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb want = expected.colours[expected.at(x, y)];
      const Rgb got = colour(pixel(x, y));
      if (got.r / 4 != want.r / 4 || got.g / 4 != want.g / 4 || got.b / 4 != want.b / 4) ++differ;
    }
  }
  return differ;
}

}  // namespace stills_test

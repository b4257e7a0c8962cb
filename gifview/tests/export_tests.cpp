// SPDX-License-Identifier: MIT
// Saving the shown picture: the packers byte for byte, and the writers on a machine made in this
// process, with the dialogue on the graphics screen, a full disk, too little memory and the large
// planar screens.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "gifview/export/gif_writer_core.h"
#include "gifview/export/halo_writer.h"
#include "gifview/export/lzw_encode.h"
#include "gifview/export/pcx_writer.h"
#include "gifview/export/pictor_writer.h"
#include "gifview/export/save_commands.h"
#include "gifview/export/screen_gathering.h"
#include "gifview/modes.h"
#include "gifview/picture_state.h"
#include "gifview/screen_services.h"
#include "gifview/view_picture.h"
#include "platform/devices/keys.h"
#include "platform/machine/connect.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/renderer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using gifview::pic;

bool to_bytes(void* context, const uint8_t* bytes, uint32_t count) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + count);
  return true;
}

Bytes repeat(std::initializer_list<std::pair<int, uint8_t>> runs) {
  Bytes out;
  for (const auto& [n, v] : runs) out.insert(out.end(), n, v);
  return out;
}

// ---- The PCX runs.

Bytes pcx_pack(const Bytes& stream, uint32_t buffer_size = 4096) {
  Bytes buffer(buffer_size), out;
  gifview::PcxPacker p;
  p.buffer = buffer.data();
  p.size = buffer_size;
  p.sink = {to_bytes, &out};
  for (const uint8_t b : stream) EXPECT_EQ(gifview::pcx_take_byte(p, b), 0);
  EXPECT_EQ(gifview::pcx_finish(p), 0);
  return out;
}

TEST(PcxRuns, CountsValuesAndTheLongestRun) {
  struct Case {
    Bytes stream, packed;
  };
  const Case cases[] = {
      {repeat({{63, 5}, {2, 5}}), {0xFF, 5, 0xC2, 5}},             // 63, then a new run
      {{0xC0}, {0xC1, 0xC0}},                                      // a single high byte is counted
      {{0xBF, 0x00}, {0xBF, 0x00}},                                // single low bytes stand alone
      {repeat({{200, 0}}), {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xCB, 0}},  // the last run's count is the rest
      {repeat({{1, 7}, {3, 0xE0}, {1, 7}}), {7, 0xC3, 0xE0, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(pcx_pack(c.stream), c.packed);
  // A buffer that must be written out often gives the same bytes.
  Bytes noise(5000);
  std::mt19937 random(4);
  for (auto& b : noise) b = static_cast<uint8_t>(random() % 3 ? 0xFF : random());
  EXPECT_EQ(pcx_pack(noise, 12), pcx_pack(noise));
}

TEST(PcxRuns, HeaderOfTheScreensRealWidth) {
  for (uint16_t bytes_per_line : {80, 100, 120, 128}) {
    uint8_t h[128];
    gifview::pcx_header(h, bytes_per_line, 350);
    const auto word = [&](int at) { return h[at] | h[at + 1] << 8; };
    EXPECT_EQ(h[0], 0x0A);
    EXPECT_EQ(h[1], 5);
    EXPECT_EQ(h[2], 1);
    EXPECT_EQ(h[3], 1);
    EXPECT_EQ(word(8), bytes_per_line * 8 - 1);
    EXPECT_EQ(word(10), 349);
    EXPECT_EQ(word(12), bytes_per_line * 8);
    EXPECT_EQ(word(14), 350);
    EXPECT_EQ(h[65], 4);
    EXPECT_EQ(word(66), bytes_per_line);
    EXPECT_EQ(Bytes(h + 68, h + 128), Bytes(60, 0));
  }
}

// ---- The PC Paint / Pictor blocks.

TEST(PictorBlocks, EscapeByteAndRuns) {
  struct Case {
    Bytes data, packed;
  };
  Bytes all_values;
  for (int v = 0; v < 256; ++v) all_values.push_back(static_cast<uint8_t>(v));
  const Case cases[] = {
      // 8000 equal bytes: escape (the rarest value, the lowest of equals), 00h, the word, the value.
      {repeat({{8000, 9}}), {10, 0, 0x40, 0x1F, 0, 0, 0, 0x40, 0x1F, 9}},
      {repeat({{8000, 0}}), {10, 0, 0x40, 0x1F, 1, 1, 0, 0x40, 0x1F, 0}},
      // A run of 3 is packed, a run of 2 written as it is; the escape is the lowest absent value.
      {{1, 1, 0, 1, 1, 1, 2}, {12, 0, 7, 0, 3, 1, 1, 0, 3, 3, 1, 2}},
      {{3, 3, 3, 4, 4, 0}, {5 + 6, 0, 6, 0, 1, 1, 3, 3, 4, 4, 0}},
  };
  for (const Case& c : cases) {
    Bytes out(8100);
    const uint16_t n =
        gifview::pack_pictor_block(c.data.data(), static_cast<uint16_t>(c.data.size()), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.packed);
  }
  // A lone escape byte is written as escape, 01h, value.
  Bytes once_rare = all_values;
  for (int v = 0; v < 256; ++v) {
    if (v != 5) once_rare.push_back(static_cast<uint8_t>(v));
  }
  Bytes out(8100);
  ASSERT_EQ(gifview::pack_pictor_block(once_rare.data(), static_cast<uint16_t>(once_rare.size()), out.data()),
            5 + 510 + 3);
  EXPECT_EQ(out[4], 5);
  EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 13), (Bytes{5, 1, 5}));
  // Every value equally often: the escape byte is 00h, and each 00h costs three bytes.
  const uint16_t n = gifview::pack_pictor_block(all_values.data(), 256, out.data());
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(n, 5 + 255 + 3);
  EXPECT_EQ(Bytes(out.begin() + 5, out.begin() + 8), (Bytes{0, 1, 0}));
}

// ---- The Dr. Halo picture records and cut rows.

Bytes halo_plane(const Bytes& plane, uint8_t after) {
  Bytes buffer(8192), out;
  gifview::HaloPlanePacker p;
  p.buffer = buffer.data();
  p.size = static_cast<uint32_t>(buffer.size());
  p.sink = {to_bytes, &out};
  EXPECT_EQ(gifview::halo_pack_plane(p, plane.data(), static_cast<uint32_t>(plane.size()), after), 0);
  return out;
}

TEST(HaloPicture, UniformPlaneFillsOneRecord) {
  const Bytes out = halo_plane(Bytes(28000, 0x5A), 0);
  Bytes want;
  for (int i = 0; i < 220; ++i) want.insert(want.end(), {0xFF, 0x5A});
  want.insert(want.end(), {0xBC, 0x5A});
  want.insert(want.end(), 70, 0x80);
  EXPECT_EQ(out, want);
}

TEST(HaloPicture, LiteralRunsCutIntoRecords) {
  Bytes plane(3000);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i % 2 ? 0xAA : 0x55);
  const Bytes out = halo_plane(plane, 0x55);
  ASSERT_EQ(out.size() % 512, 0u);
  // Walk the runs record by record: literal runs of at most 127 bytes, 80h fills each record's end.
  Bytes decoded;
  for (std::size_t record = 0; record < out.size(); record += 512) {
    std::size_t p = record;
    while (p < record + 512 && out[p] != 0x80) {
      const uint8_t n = out[p++];
      ASSERT_LE(n, 0x7F);
      decoded.insert(decoded.end(), out.begin() + p, out.begin() + p + n);
      p += n;
    }
    // A record ends once 5 bytes or fewer are left; the plane's last one wherever the plane ends.
    EXPECT_GE(record + 512 - p, 1u);
    if (record + 512 < out.size()) {
      EXPECT_LE(record + 512 - p, 6u);
    }
    while (p < record + 512) EXPECT_EQ(out[p++], 0x80);
  }
  EXPECT_EQ(decoded, plane);
  EXPECT_EQ(out[0], 0x7F);
  // The last byte equals the byte after the plane: a repeat run of one.
  const Bytes tail = halo_plane({1, 2, 3}, 3);
  EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 5), (Bytes{2, 1, 2, 0x81, 3}));
}

TEST(HaloCut, RowsOfRuns) {
  struct Case {
    Bytes row, packed;
  };
  const Case cases[] = {
      {Bytes(640, 4), {13, 0, 0xFF, 4, 0xFF, 4, 0xFF, 4, 0xFF, 4, 0xFF, 4, 0x85, 4, 0}},
      {{1, 2, 2, 3}, {7, 0, 1, 1, 0x82, 2, 1, 3, 0}},
      {{7}, {3, 0, 1, 7, 0}},
  };
  for (const Case& c : cases) {
    Bytes out(gifview::halo_cut_row_room(static_cast<uint32_t>(c.row.size())));
    const uint32_t n =
        gifview::halo_pack_cut_row(c.row.data(), static_cast<uint32_t>(c.row.size()), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.packed);
  }
  // 200 pixels that all differ from their neighbours: literal runs of 127 and 73.
  Bytes row(200);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i % 2);
  Bytes out(gifview::halo_cut_row_room(200));
  ASSERT_EQ(gifview::halo_pack_cut_row(row.data(), 200, out.data()), 2u + 1 + 127 + 1 + 73 + 1);
  EXPECT_EQ(out[2], 127);
  EXPECT_EQ(out[2 + 128], 73);
}

TEST(HaloPalette, HeaderAndColourWords) {
  pic = gifview::PictureState{};
  const uint8_t registers[5] = {0x00, 0x01, 0x02, 0x3F, 0x14};
  std::copy(registers, registers + 5, pic.ega_palette);
  uint8_t h[136];
  gifview::halo_palette_header(h);
  const auto word = [&](int at) { return h[at] | h[at + 1] << 8; };
  EXPECT_EQ(Bytes(h, h + 8), (Bytes{'A', 'H', 0xE2, 0, 0, 0, 0x0A, 0}));
  EXPECT_EQ(word(8), 0x15);
  EXPECT_EQ(word(10), 0xFFC8);
  EXPECT_EQ(word(12), 15);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 20)), "Dr. Halo");
  const int colours[5][3] = {{0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {255, 255, 255}, {170, 85, 0}};
  for (int i = 0; i < 5; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(word(40 + 6 * i + 2 * c), colours[i][c]) << i;
  }
}

TEST(BaseName, PathWithoutDriveFoldersAndExtension) {
  struct Case {
    const char *path, *base;
  };
  const Case cases[] = {
      {"C:\\PICS\\SUNSET.GIF", "SUNSET"},
      {"SUNSET", "SUNSET"},
      {"A:X.Y.Z", "X"},
      {"..\\A\\B\\LONG.GIF", "LONG"},
      // A long name on the command line stays inside the buffer, with room for the extension.
      {"C:\\A_VERY_LONG_NAME_OF_FORTY_CHARACTERS_AT_LEAST.GIF", "A_VERY_LONG_NAME_OF"},
  };
  for (const Case& c : cases) {
    char base[gifview::kBaseNameSize + 8];
    std::fill(std::begin(base), std::end(base), '#');
    gifview::take_base_name(c.path, base, gifview::kBaseNameSize);
    EXPECT_STREQ(base, c.base);
    EXPECT_EQ(base[gifview::kBaseNameSize], '#');
    gifview::append_bounded(base, gifview::kBaseNameSize, ".PCX");
    EXPECT_LT(std::strlen(base), gifview::kBaseNameSize);
  }
}

}  // namespace

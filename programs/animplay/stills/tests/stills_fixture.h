// SPDX-License-Identifier: MIT
// Still pictures for the reader tests: a machine in this process with drive C: on a scratch
// folder and an off-screen bitmap in DOS memory, writers of crafted IFF and PCX files, and the
// independent encoders (netpbm, Pillow, ImageMagick) run on pictures made here.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/animplay/stills/far_memory.h"
#include "programs/animplay/stills/picture_info.h"
#include "tests/support/run_pc.h"

namespace stills_test {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A picture of palette indices with its colours.
struct Indexed {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<Rgb> colours;
  uint8_t at(int x, int y) const { return pixels[y * width + x]; }
};

// A picture whose index at (x, y) is f(x, y) mod colours, coloured with distinct levels.
Indexed pattern_picture(int width, int height, int colours);

// IFF pieces.
Bytes be16(uint16_t v);
Bytes be32(uint32_t v);
Bytes cat(std::initializer_list<Bytes> parts);
Bytes text(const char* s);
Bytes chunk(const char* id, const Bytes& data);  // padded to even length
Bytes form(const char* type, std::initializer_list<Bytes> chunks);
Bytes bmhd(int width, int height, int planes, int masking, int compression, int transparent = 0);
Bytes cmap(const std::vector<Rgb>& colours);
Bytes crng(uint16_t rate, uint16_t flags, uint8_t low, uint8_t high);
// An ILBM body (planes, optionally a mask plane of ones after them) or a PBM body.
Bytes planar_body(const Indexed& p, int planes, bool compress, bool mask);
Bytes chunky_body(const Indexed& p, bool compress);

// A PCX header of 128 bytes.
Bytes pcx_header(int version, int bits, int planes, int width, int height, int bytes_per_line,
                 const std::vector<Rgb>& colours16 = {});

// Runs a shell command with the scratch folder as its current directory; its exit status.
int run_tool(const bh_test::ScratchDir& dir, const std::string& command);
void write_ppm(const bh_test::ScratchDir& dir, const std::string& name, const Indexed& p);
// A PBM mask of the picture's size, every pixel opaque.
void write_pbm_mask(const bh_test::ScratchDir& dir, const std::string& name, int width, int height);
// Python with Pillow: the Debian interpreter, whatever else is first on the PATH.
std::string pillow_python();

class StillsMachine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void put(const std::string& name, const Bytes& bytes) const;
  // Reads the file with the IFF or the PCX reader into the bitmap, after filling the bitmap with
  // 0xEE and the palette with 0x77 so untouched parts show.
  int32_t read_iff(const std::string& name);
  int read_pcx_file(const std::string& name);

  uint8_t pixel(int x, int y) const;
  Rgb colour(int index) const;  // from the palette (blue, green, red)
  // The palette entries of the picture as the DAC receives them match `expected` / 4 at every pixel
  // of the top left w x h; the number of pixels that differ.
  int colour_differences(const Indexed& expected, int w, int h) const;

  bh_test::ScratchDir dir{"stills"};
  animplay::FarBlock bitmap_memory;
  animplay::ScreenBitmap bitmap;
  std::array<uint8_t, animplay::kPaletteBytes> palette{};
  std::array<animplay::CycleRange, 16> ranges{};
  animplay::PictureInfo info;
  animplay::SizeHook hook = nullptr;
  uint16_t range_room = 16;  // cycle ranges the reader may fill
};

}  // namespace stills_test

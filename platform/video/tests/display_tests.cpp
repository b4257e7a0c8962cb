// SPDX-License-Identifier: MIT
// What the display shows is decoded in one place: a 256-colour SVGA screen panned past 256 KiB
// (the start address's high bits in CRTC 33h) looks the same to the frame log, the snapshot and
// the window.
#include <png.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/host.h"
#include "platform/machine/clock.h"
#include "platform/tape/frame_watch.h"
#include "platform/tape/snapshots.h"
#include "platform/video/display.h"
#include "platform/video/tests/video_fixture.h"
#include "platform/video/video_state.h"

namespace pc::video_test {
namespace {

constexpr unsigned kWidth = 640, kHeight = 350;  // mode 2Dh
constexpr uint32_t kPannedTo = 0x41000;          // 260 KiB into video memory

// Every byte of video memory tells its 64 KiB bank apart, so a start address without its high
// bits shows another picture.
uint8_t pattern(uint32_t a) {
  return static_cast<uint8_t>((a ^ (a >> 7)) + (a >> 16) * 37);
}

void fill_video_memory() {
  for (uint32_t bank = 0; bank < 8; ++bank) {
    outportb(0x3CD, static_cast<uint8_t>(bank | bank << 3 | 0x40));  // Tseng: write and read bank
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
      pokeb(0xA000, static_cast<uint16_t>(offset), pattern(bank << 16 | offset));
    }
  }
}

void crtc(uint8_t index, uint8_t value) {
  outportb(0x3D4, index);
  outportb(0x3D5, value);
}

std::vector<uint8_t> indices_from(uint32_t first) {
  std::vector<uint8_t> out(kWidth * kHeight);
  for (uint32_t i = 0; i < out.size(); ++i) out[i] = pattern(first + i);
  return out;
}

uint64_t fnv(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
  return h;
}

// Red, green and blue of each pixel, without the alpha byte the renderer's pixels carry.
std::vector<uint32_t> rgb_of(const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> out(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i] & 0xFFFFFF;
  return out;
}

std::vector<uint32_t> rgb_of_png(const std::string& path) {
  std::vector<uint32_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  png_bytepp rows = png_get_rows(png, info);
  if (w == kWidth && h == kHeight && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) {
    for (png_uint_32 y = 0; y < h; ++y)
      for (png_uint_32 x = 0; x < w; ++x) {
        const png_bytep p = rows[y] + x * 3;
        out.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

// The picture of each frame event in the log ("p=" and 16 hex digits).
std::vector<uint64_t> logged_pictures(const std::string& log) {
  std::vector<uint64_t> out;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const auto at = line.find(" frame ");
    const auto p = line.find("p=");
    if (at != std::string::npos && p != std::string::npos)
      out.push_back(std::stoull(line.substr(p + 2, 16), nullptr, 16));
  }
  return out;
}

TEST_F(VideoTest, APannedSvgaScreenIsOnePictureToTheFrameLogTheSnapshotAndTheWindow) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "video_display_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  MachineOptions options = bh_test::in_process_options();
  options.adapter = AdapterKind::svga;
  options.clock = ClockMode::virtual_time;
  options.frames = "log";
  options.log_file = (dir / "log").string();
  bh_test::make_in_process_machine(options);
  set_mode(0x2D);
  fill_video_memory();
  for (int i = 0; i < 256; ++i) {
    set_dac(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i >> 2) & 63),
            static_cast<uint8_t>(63 - (i & 63)));
  }
  const uint32_t doublewords = kPannedTo / 4;
  crtc(0x0C, static_cast<uint8_t>(doublewords >> 8));
  crtc(0x0D, static_cast<uint8_t>(doublewords));
  crtc(0x33, static_cast<uint8_t>(doublewords >> 16));
  ASSERT_EQ(displayed_start(machine()), doublewords);

  const std::vector<uint8_t> shown = indices_from(kPannedTo);
  // Without the high bits the screen would show 64 KiB in: a different picture.
  ASSERT_NE(fnv(shown), fnv(indices_from(kPannedTo & 0xFFFF)));
  uint32_t colours[256];
  packed_colours(machine(), colours);
  std::vector<uint32_t> expected(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) expected[i] = colours[shown[i]];

  Picture window;
  host::render_frame(window);
  ASSERT_EQ(window.width, static_cast<int>(kWidth));
  ASSERT_EQ(window.height, static_cast<int>(kHeight));
  EXPECT_TRUE(window.pixels == expected) << "the window's picture";

  const std::string shot = (dir / "shot.png").string();
  ASSERT_TRUE(write_png_snapshot(machine(), shot));
  EXPECT_TRUE(rgb_of_png(shot) == rgb_of(expected)) << "the snapshot";

  // The frame watch looks at the next retrace.
  frame_watch_step(frame_watch_next_deadline());
  frame_watch_finish();
  std::ifstream in(options.log_file);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<uint64_t> pictures = logged_pictures(log);
  ASSERT_FALSE(pictures.empty()) << log;
  EXPECT_EQ(pictures.back(), fnv(shown)) << log;

  // On the plain VGA, CRTC 33h is no register of the start address.
  release_machine();
  options.adapter = AdapterKind::vga;
  options.frames.clear();
  options.log_file.clear();
  bh_test::make_in_process_machine(options);
  set_mode(0x13);
  crtc(0x0C, 0x12);
  crtc(0x0D, 0x34);
  crtc(0x33, 0x01);
  EXPECT_EQ(displayed_start(machine()), 0x1234u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pc::video_test

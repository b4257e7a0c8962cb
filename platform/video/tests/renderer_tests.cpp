// SPDX-License-Identifier: MIT
// What the renderer shows: palette registers and DAC, blanking, the start address, snapshots.
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "platform/host.h"
#include "platform/video/tests/video_fixture.h"
#include "platform/video/video_state.h"

namespace pc::video_test {
namespace {

// Colour 3 across the first 8 pixels of the first line of a 16-colour mode.
void draw_colour3_byte() {
  gc(5, 0x02);
  pokeb(0xA000, 0, 0x03);
  gc(5, 0x00);
}

TEST_F(VideoTest, PaletteRegistersAndDacRecolourWithoutTouchingPixels) {
  make_machine(AdapterKind::svga);
  set_mode(0x12);
  draw_colour3_byte();
  EXPECT_EQ(pixel(render(), 0, 0), 0xFF00AAAAu);  // cyan
  Registers r;
  r.ax = 0x1000;
  r.bx = 0x3F03;  // palette register 3 = 3Fh
  int86(0x10, r);
  EXPECT_EQ(pixel(render(), 0, 0), 0xFFFFFFFFu);
  set_dac(0x3F, 63, 0, 32);
  EXPECT_EQ(pixel(render(), 0, 0), 0xFFFF0082u);  // 6-bit components widened as (v << 2) | (v >> 4)
  EXPECT_EQ(plane_byte(0, 0), 0xFF);              // the pixels are still colour 3
  EXPECT_EQ(plane_byte(2, 0), 0x00);

  // 256 colours: a block of DAC entries through the BIOS, read back through the ports.
  set_mode(0x13);
  pokeb(0xA000, 0, 200);
  static const uint8_t block[6] = {1, 2, 3, 10, 20, 30};
  for (int i = 0; i < 6; ++i) pokeb(0x3000, static_cast<uint16_t>(i), block[i]);
  r = Registers{};
  r.ax = 0x1012;
  r.bx = 199;
  r.cx = 2;
  r.es = 0x3000;
  r.dx = 0;
  int86(0x10, r);
  EXPECT_EQ(pixel(render(), 0, 0), 0xFF285179u);
  outportb(0x3C7, 200);
  EXPECT_EQ(inportb(0x3C9), 10);
  EXPECT_EQ(inportb(0x3C9), 20);
  EXPECT_EQ(inportb(0x3C9), 30);
  r = Registers{};
  r.ax = 0x1015;
  r.bx = 199;
  int86(0x10, r);
  EXPECT_EQ(r.dh(), 1);
  EXPECT_EQ(r.ch(), 2);
  EXPECT_EQ(r.cl(), 3);
}

TEST_F(VideoTest, PaletteAddressSourceBlanksThePicture) {
  make_machine(AdapterKind::svga);
  set_mode(0x12);
  draw_colour3_byte();
  // The viewer's blank and unblank sequences.
  (void)inportb(0x3DA);
  outportb(0x3C0, 0x12);
  outportb(0x3C0, 0x00);
  const Picture blank = render();
  for (const uint32_t px : blank.pixels) ASSERT_EQ(px, blank.border);
  (void)inportb(0x3DA);
  outportb(0x3C0, 0x12);
  outportb(0x3C0, 0x0F);
  outportb(0x3C0, 0x20);
  EXPECT_EQ(pixel(render(), 0, 0), 0xFF00AAAAu);
  // Overscan is the border colour.
  (void)inportb(0x3DA);
  outportb(0x3C0, 0x31);
  outportb(0x3C0, 0x04);
  EXPECT_EQ(render().border, 0xFFAA0000u);
}

TEST_F(VideoTest, StartAddressScrollsATallPlanarPicture) {
  make_machine(AdapterKind::svga);
  set_mode(0x12);
  // 800 lines of 80 bytes, line y in colour y mod 16.
  gc(5, 0x02);
  for (uint32_t y = 0; y < 800; ++y)
    for (uint32_t b = 0; b < 80; ++b)
      pokeb(0xA000, static_cast<uint16_t>(y * 80 + b), static_cast<uint8_t>(y % 16));
  gc(5, 0x00);
  const Picture top = render();
  outport(0x3D4, static_cast<uint16_t>(((300 * 80) >> 8) << 8 | 0x0C));
  outport(0x3D4, static_cast<uint16_t>(((300 * 80) & 0xFF) << 8 | 0x0D));
  const Picture scrolled = render();
  EXPECT_EQ(pixel(scrolled, 5, 0), pixel(top, 5, 300 % 16));
  EXPECT_EQ(pixel(scrolled, 600, 479), pixel(top, 600, (300 + 479) % 16));
  EXPECT_NE(pixel(scrolled, 0, 0), pixel(top, 0, 0));
}

TEST_F(VideoTest, GenerationMovesWithEveryVisibleChange) {
  make_machine(AdapterKind::svga);
  set_mode(0x13);
  uint32_t g = machine().flags.picture_generation;
  pokeb(0xA000, 10, 1);
  EXPECT_NE(machine().flags.picture_generation, g);
  g = machine().flags.picture_generation;
  set_dac(1, 1, 2, 3);
  EXPECT_NE(machine().flags.picture_generation, g);
  g = machine().flags.picture_generation;
  outport(0x3D4, 0x100C);
  EXPECT_NE(machine().flags.picture_generation, g);
}

// A mode set clears all of video memory (whole pages are handed back to the region rather than
// written), and keeps it with AL bit 7.
TEST_F(VideoTest, ModeSetClearsEveryByteOfVideoMemoryUnlessToldToKeepIt) {
  make_machine(AdapterKind::svga);
  VideoState& v = video_state(machine());
  const uint32_t spots[] = {0, 1, 4095, 4096, 70000, kVideoMemoryMax / 2, kVideoMemoryMax - 1};
  for (uint32_t at : spots) v.vram[at] = 0x5A;
  set_mode(0x93);  // 13h, memory kept
  for (uint32_t at : spots) EXPECT_EQ(v.vram[at], 0x5A) << at;
  set_mode(0x13);
  for (uint32_t at : spots) EXPECT_EQ(v.vram[at], 0) << at;
  pokeb(0xA000, 100, 7);  // and the cleared memory takes writes as before
  EXPECT_EQ(v.vram[100], 7);
}

// Text memory is plain memory the adapter never sees: the memory layer moves the counter for it.
TEST_F(VideoTest, TextMemoryWritesMoveTheCounterOtherMemoryDoesNot) {
  make_machine(AdapterKind::svga);
  struct Write {
    uint32_t linear;
    bool moves;
  };
  const Write writes[] = {{0xB8000, true},  {0xB8F9F, true},  {0xBFFFF, true},
                          {0x10000, false}, {0xAFFFF, false}, {0x9FFFF, false}};
  for (const Write& w : writes) {
    const uint32_t before = machine().flags.picture_generation;
    FarPtr{w.linear}.write(0, 0x41);
    EXPECT_EQ(machine().flags.picture_generation != before, w.moves) << std::hex << w.linear;
    const uint8_t bytes[2] = {1, 2};
    const uint32_t before_block = machine().flags.picture_generation;
    copy_to_far(FarPtr{w.linear - 1}, bytes, 2);
    EXPECT_EQ(machine().flags.picture_generation != before_block, w.moves)
        << "block at " << std::hex << w.linear;
  }
}

// The blink moves the frame's change count only while something on the screen blinks; a terminal
// that blinks its own cursor asks for the cells alone.
TEST_F(VideoTest, OnlyABlinkingScreenBlinks) {
  make_machine(AdapterKind::svga);
  Registers r;
  r.ax = 0x0100;
  r.cx = 0x2000;  // no cursor
  int86(0x10, r);
  EXPECT_EQ(host::next_blink_ms(host::Blink::cells_and_cursor), -1);
  const uint64_t still = host::frame_changes(host::Blink::cells_and_cursor);
  EXPECT_EQ(host::frame_changes(host::Blink::cells_and_cursor), still);
  r.ax = 0x0100;
  r.cx = 0x0607;  // an underline cursor
  int86(0x10, r);
  EXPECT_GE(host::next_blink_ms(host::Blink::cells_and_cursor), 0);
  EXPECT_EQ(host::next_blink_ms(host::Blink::cells), -1);
  pokeb(0xB800, 1, 0x8F);  // a blinking cell
  EXPECT_GE(host::next_blink_ms(host::Blink::cells), 0);
  EXPECT_LE(host::next_blink_ms(host::Blink::cells), 267);
  r.ax = 0x1003;
  r.bx = 0x0000;  // blinking off: bit 7 is a bright background
  int86(0x10, r);
  EXPECT_EQ(host::next_blink_ms(host::Blink::cells), -1);
}

TEST_F(VideoTest, CardsWithoutADacShowPaletteValuesAsEgaColours) {
  make_machine(AdapterKind::ega);
  set_mode(0x10);
  Registers r;
  r.ax = 0x0C06;  // pixel (0, 0) in colour 6
  int86(0x10, r);
  EXPECT_EQ(pixel(render(), 0, 0), 0xFFAA5500u);  // palette register 6 = 14h: brown
  set_dac(0x14, 63, 63, 63);                      // no DAC on an EGA: nothing changes
  EXPECT_EQ(pixel(render(), 0, 0), 0xFFAA5500u);
  r.ax = 0x1000;
  r.bx = 0x3806;  // 38h: dark grey
  int86(0x10, r);
  EXPECT_EQ(pixel(render(), 0, 0), 0xFF555555u);
}

TEST_F(VideoTest, CgaModesLiveInTheInterleavedMemory) {
  make_machine(AdapterKind::cga);
  set_mode(0x04);
  Registers r;
  r.ax = 0x0C03;  // pixel (1, 1) in colour 3: odd lines live at B800:2000
  r.cx = 1;
  r.dx = 1;
  int86(0x10, r);
  EXPECT_EQ(peekb(0xB800, 0x2000), 0x30);
  const Picture p = render();
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(pixel(p, 1, 1), 0xFFFFFFFFu);  // palette 1, high intensity: white
  EXPECT_EQ(pixel(p, 0, 1), 0xFF000000u);
  r.ax = 0x0D00;
  int86(0x10, r);
  EXPECT_EQ(r.al(), 3);
}

TEST_F(VideoTest, SnapshotIsTheNativePicture) {
  make_machine(AdapterKind::vga);
  set_mode(0x13);
  set_dac(9, 63, 32, 0);
  pokeb(0xA000, 321, 9);  // pixel (1, 1)
  const std::string path = (std::filesystem::temp_directory_path() / "video_snapshot_test.png").string();
  ASSERT_TRUE(write_png(render(), path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  EXPECT_EQ(png_get_image_width(png, info), 320u);
  EXPECT_EQ(png_get_image_height(png, info), 200u);
  png_bytepp rows = png_get_rows(png, info);
  EXPECT_EQ(rows[1][3], 255);
  EXPECT_EQ(rows[1][4], 130);
  EXPECT_EQ(rows[1][5], 0);
  EXPECT_EQ(rows[0][0], 0);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  std::filesystem::remove(path);
  EXPECT_FALSE(write_png(render(), "/no/such/folder/x.png"));
}

}  // namespace
}  // namespace pc::video_test

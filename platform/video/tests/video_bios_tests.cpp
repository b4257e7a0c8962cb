// SPDX-License-Identifier: MIT
// The video BIOS: detection answers per adapter, text services, characters over graphics.
#include "platform/video/tests/video_fixture.h"
#include "platform/video/video_state.h"

namespace pc::video_test {
namespace {

struct DetectionCase {
  AdapterKind adapter;
  int dcc;             // BL of 1A00h, -1 when AL does not come back 1Ah
  int ega_memory;      // BL of 12h/BL=10h, -1 when BL comes back unchanged
  bool functionality;  // AL of 1B00h is 1Bh
  uint8_t table[3];    // bytes 2, 5 and 6 of the static functionality table
};

class DetectionTest : public VideoTest, public ::testing::WithParamInterface<DetectionCase> {};

TEST_P(DetectionTest, AnswersAsThatCard) {
  const DetectionCase& c = GetParam();
  make_machine(c.adapter);
  Registers r;
  r.ax = 0x1A00;
  int86(0x10, r);
  if (c.dcc < 0) {
    EXPECT_NE(r.al(), 0x1A);
  } else {
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), c.dcc);
  }

  r = Registers{};
  r.ax = 0x1200;
  r.bx = 0x0010;
  int86(0x10, r);
  if (c.ega_memory < 0) {
    EXPECT_EQ(r.bl(), 0x10);
  } else {
    EXPECT_EQ(r.bl(), c.ega_memory);
    EXPECT_EQ(r.bh(), 0);
  }

  r = Registers{};
  r.ax = 0x1B00;
  r.es = 0x2000;
  r.di = 0x0100;
  int86(0x10, r);
  EXPECT_EQ(r.al() == 0x1B, c.functionality);
  if (c.functionality) {
    const uint16_t offset = peek(0x2000, 0x100), segment = peek(0x2000, 0x102);
    EXPECT_EQ(peekb(segment, offset + 2), c.table[0]);
    EXPECT_EQ(peekb(segment, offset + 5), c.table[1]);
    EXPECT_EQ(peekb(segment, offset + 6), c.table[2]);
    EXPECT_EQ(peekb(0x2000, 0x104), 3);  // current mode
  }
  // Get mode, equipment bits.
  r = Registers{};
  r.ax = 0x0F00;
  int86(0x10, r);
  const bool mono = c.adapter == AdapterKind::hercules;
  EXPECT_EQ(r.al(), mono ? 7 : 3);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_EQ(peekb(0x40, 0x10) & 0x30, mono ? 0x30 : 0x20);
  // A mode set for the colour text mode: a monochrome card's BIOS makes it mode 7.
  set_mode(0x03);
  EXPECT_EQ(peekb(0x40, 0x49), mono ? 7 : 3);
}

// Table bits: byte 2 bit 0 10h, bit 2 12h, bit 3 13h; byte 5 bit 1 29h, bit 5 2Dh, bit 6 2Eh;
// byte 6 bit 0 30h, bit 7 37h.
INSTANTIATE_TEST_SUITE_P(
    Adapters, DetectionTest,
    ::testing::Values(DetectionCase{AdapterKind::svga, 0x08, 3, true, {0x0F, 0x62, 0x81}},
                      DetectionCase{AdapterKind::svga_paradise, 0x08, 3, true, {0x0F, 0x62, 0x81}},
                      DetectionCase{AdapterKind::vga, 0x08, 3, true, {0x0F, 0x00, 0x00}},
                      DetectionCase{AdapterKind::mcga, 0x0C, -1, true, {0x0A, 0x00, 0x00}},
                      DetectionCase{AdapterKind::ega, -1, 3, false, {}},
                      DetectionCase{AdapterKind::ega128, -1, 1, false, {}},
                      DetectionCase{AdapterKind::ega64, -1, 0, false, {}},
                      DetectionCase{AdapterKind::cga, -1, -1, false, {}},
                      DetectionCase{AdapterKind::hercules, -1, -1, false, {}}));

class TextTest : public VideoTest {
 protected:
  void SetUp() override { make_machine(AdapterKind::svga); }
  static uint16_t cell(unsigned row, unsigned col) {
    return peek(0xB800, static_cast<uint16_t>((row * 80 + col) * 2));
  }
  static void cursor(uint8_t row, uint8_t col) {
    Registers r;
    r.ax = 0x0200;
    r.dx = static_cast<uint16_t>(row << 8 | col);
    int86(0x10, r);
  }
  static void call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
    int86(0x10, r);
  }
};

TEST_F(TextTest, WriteWithRepeatWrapsAndLeavesTheCursor) {
  cursor(2, 78);
  call(0x0941, 0x001E, 5);  // 'A', yellow on blue, 5 times
  EXPECT_EQ(cell(2, 78), 0x1E41);
  EXPECT_EQ(cell(2, 79), 0x1E41);
  EXPECT_EQ(cell(3, 2), 0x1E41);
  EXPECT_EQ(cell(3, 3), 0x0720);
  call(0x0A42, 0x0000, 1);  // 0Ah keeps the attribute
  EXPECT_EQ(cell(2, 78), 0x1E42);
  Registers r;
  r.ax = 0x0300;
  int86(0x10, r);
  EXPECT_EQ(r.dx, 0x024E);
  EXPECT_EQ(peek(0x40, 0x50), 0x024E);
  r.ax = 0x0800;
  int86(0x10, r);
  EXPECT_EQ(r.ax, 0x1E42);
}

TEST_F(TextTest, ScrollMovesTheWindowAndClears) {
  for (uint8_t row = 0; row < 25; ++row) {
    cursor(row, 0);
    call(0x0900 | static_cast<uint8_t>('a' + row), 0x0007, 80);
  }
  call(0x0602, 0x7000, 0x0A0A, 0x0C14);  // up 2 lines in rows 10-12, columns 10-20
  EXPECT_EQ(cell(10, 10) & 0xFF, 'a' + 12);
  EXPECT_EQ(cell(11, 20), 0x7020);
  EXPECT_EQ(cell(12, 15), 0x7020);
  EXPECT_EQ(cell(10, 9) & 0xFF, 'a' + 10);  // outside the window
  call(0x0701, 0x0700, 0x0000, 0x184F);     // down 1 over the whole screen
  EXPECT_EQ(cell(1, 0) & 0xFF, 'a');
  EXPECT_EQ(cell(0, 0), 0x0720);
  call(0x0600, 0x1200, 0x0000, 0x184F);  // AL=0 clears
  EXPECT_EQ(cell(24, 79), 0x1220);
  EXPECT_EQ(cell(0, 0), 0x1220);
}

TEST_F(TextTest, TeletypeBeepsWrapsAndScrolls) {
  const uint32_t beeps = machine().flags.beep_count.load();
  cursor(24, 78);
  for (const char ch : std::string("xy\x07z\r\nw")) call(0x0E00 | static_cast<uint8_t>(ch));
  EXPECT_EQ(machine().flags.beep_count.load(), beeps + 1);
  // "xy" fills the last row; the wrap scrolled once, "z" went to column 0, CR LF scrolled again.
  EXPECT_EQ(cell(22, 78) & 0xFF, 'x');
  EXPECT_EQ(cell(22, 79) & 0xFF, 'y');
  EXPECT_EQ(cell(23, 0) & 0xFF, 'z');
  EXPECT_EQ(cell(24, 0) & 0xFF, 'w');
  EXPECT_EQ(peek(0x40, 0x50), 0x1801);
  call(0x0E08);  // backspace
  EXPECT_EQ(peek(0x40, 0x50), 0x1800);
}

TEST_F(TextTest, CursorShapeHidesAndComesBack) {
  Registers r;
  r.ax = 0x0300;
  int86(0x10, r);
  EXPECT_EQ(r.cx, 0x0607);
  EXPECT_EQ(video_state(machine()).crtc[0x0A], 13);  // emulated on the 16-line cell
  EXPECT_EQ(video_state(machine()).crtc[0x0B], 14);
  call(0x0100, 0, r.cx | 0x2000);
  EXPECT_TRUE(video_state(machine()).crtc[0x0A] & 0x20);
  cursor(0, 0);
  Picture hidden = render();
  r.ax = 0x0300;
  int86(0x10, r);
  call(0x0100, 0, r.cx & ~0x2000);
  EXPECT_EQ(peek(0x40, 0x60), 0x0607);
  Picture shown = render();
  // The cursor is drawn on lines 13-14 of the cell at row 0, column 0.
  EXPECT_NE(pixel(shown, 0, 13), pixel(hidden, 0, 13));
  EXPECT_EQ(pixel(shown, 0, 12), pixel(hidden, 0, 12));
  EXPECT_EQ(peekb(0x40, 0x49), 3);
  EXPECT_EQ(peek(0x40, 0x4A), 80);
  EXPECT_EQ(peekb(0x40, 0x84), 24);
  EXPECT_EQ(peek(0x40, 0x85), 16);
  EXPECT_EQ(peek(0x40, 0x63), 0x3D4);
}

TEST_F(TextTest, BorderBlinkAndTextRendering) {
  call(0x0B00, 0x0001);  // border blue
  Picture p = render();
  EXPECT_EQ(p.border, 0xFF0000AAu);
  EXPECT_EQ(p.width, 720);
  EXPECT_EQ(p.height, 400);
  EXPECT_TRUE(p.text_mode);
  // A line-drawing character continues into the 9th column; a letter does not.
  pokeb(0xB800, 0, 0xC4);
  pokeb(0xB800, 1, 0x4F);
  pokeb(0xB800, 2, 'H');
  pokeb(0xB800, 3, 0x4F);
  p = render();
  int lit_ninth = 0, lit_eighth = 0;
  for (int y = 0; y < 16; ++y) {
    lit_eighth += pixel(p, 7, y) == 0xFFFFFFFFu;
    lit_ninth += pixel(p, 8, y) == 0xFFFFFFFFu;
    EXPECT_EQ(pixel(p, 17, y), 0xFFAA0000u) << y;  // 'H' leaves the 9th column in red
  }
  EXPECT_GT(lit_eighth, 0);
  EXPECT_EQ(lit_ninth, lit_eighth);
  // Blink: attribute bit 7 hides the character in the off phase; 1003h BL=0 gives bright
  // backgrounds instead.
  pokeb(0xB800, 3, 0xCF);
  Picture on, off;
  render_display(machine(), on, true);
  render_display(machine(), off, false);
  EXPECT_NE(on.pixels, off.pixels);
  call(0x1003, 0x0000);
  render_display(machine(), off, false);
  EXPECT_EQ(pixel(off, 9, 0), 0xFFFF5555u);  // background 12: light red
}

TEST_F(VideoTest, CharacterOverAPlanarPicture) {
  make_machine(AdapterKind::svga);
  set_mode(0x12);
  // Fill the screen with colour 1 through write mode 2.
  gc(5, 0x02);
  for (uint16_t i = 0; i < 80 * 480; ++i) pokeb(0xA000, i, 0x01);
  gc(5, 0x00);
  Registers r;
  r.ax = 0x0200;
  r.dx = 0x0000;
  int86(0x10, r);
  r.ax = 0x0A00 | 'A';
  r.bx = 0x000E;
  r.cx = 1;
  int86(0x10, r);
  r.ax = 0x0200;
  r.dx = 0x0001;
  int86(0x10, r);
  gc(5, 0x02);  // whatever the program left in the graphics controller
  gc(8, 0x0F);
  r.ax = 0x0900 | 'A';
  r.bx = 0x008E;  // XOR: colour 1 ^ 14 = 15 on the glyph, the picture kept elsewhere
  int86(0x10, r);

  const Picture p = render();
  const uint8_t* glyph = &machine().memory[0xC0000 + 0x2800 + 'A' * 16];
  const uint32_t blue = pixel(p, 200, 200);
  int glyph_pixels = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool on = glyph[y] & (0x80 >> x);
      glyph_pixels += on;
      EXPECT_EQ(pixel(p, x, y), on ? 0xFFFFFF55u : 0xFF000000u) << x << "," << y;
      EXPECT_EQ(pixel(p, 8 + x, y), on ? 0xFFFFFFFFu : blue) << x << "," << y;
    }
  }
  EXPECT_GT(glyph_pixels, 10);
  EXPECT_EQ(pixel(p, 0, 16), blue);
  // The BIOS leaves the graphics controller as it found it by default: write mode 0, mask FF.
  EXPECT_EQ(video_state(machine()).gc[8], 0xFF);
  EXPECT_EQ(video_state(machine()).gc[5], 0x00);
  // Function 08h reads the character back from the pixels.
  r.ax = 0x0200;
  r.dx = 0x0000;
  int86(0x10, r);
  r.ax = 0x0800;
  int86(0x10, r);
  EXPECT_EQ(r.al(), 'A');
}

TEST_F(VideoTest, Mode13TeletypeUsesThe8x8Font) {
  make_machine(AdapterKind::vga);
  set_mode(0x13);
  Registers r;
  r.ax = 0x0E00 | 'W';
  r.bx = 0x0005;
  int86(0x10, r);
  const uint8_t* glyph = &machine().memory[0xC0000 + 0x1000 + 'W' * 8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(video_state(machine()).vram[y * 320 + x], (glyph[y] & (0x80 >> x)) ? 5 : 0) << x << "," << y;
  EXPECT_EQ(peek(0x40, 0x50), 0x0001);
  // In 256 colours bit 7 is part of the colour, not the XOR flag.
  r.ax = 0x0900 | 'W';
  r.bx = 0x00C8;
  r.cx = 1;
  int86(0x10, r);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(video_state(machine()).vram[y * 320 + 8 + x], (glyph[y] & (0x80 >> x)) ? 0xC8 : 0)
          << x << "," << y;
}

TEST_F(VideoTest, FontsComeFromTheRomFiles) {
  make_machine(AdapterKind::svga);
  const uint8_t* rom = &machine().memory[0xC0000];
  EXPECT_EQ(rom[0], 0x55);
  EXPECT_EQ(rom[1], 0xAA);
  struct FontCase {
    uint16_t offset;
    unsigned height;
  };
  for (const FontCase f : {FontCase{0x1000, 8}, FontCase{0x1800, 14}, FontCase{0x2800, 16}}) {
    int space = 0, block = 0, letter = 0;
    for (unsigned y = 0; y < f.height; ++y) {
      space += rom[f.offset + ' ' * f.height + y];
      block += rom[f.offset + 0xDB * f.height + y] == 0xFF;
      letter += rom[f.offset + 'A' * f.height + y] != 0;
    }
    EXPECT_EQ(space, 0) << f.height;
    EXPECT_EQ(block, static_cast<int>(f.height)) << f.height;  // the full block fills the cell
    EXPECT_GT(letter, 4) << f.height;
  }
}

}  // namespace
}  // namespace pc::video_test

namespace pc::video_test {
namespace {

struct TextCellCase {
  AdapterKind adapter;
  int width, height;
  uint16_t segment;
};

class TextCellTest : public VideoTest, public ::testing::WithParamInterface<TextCellCase> {};

TEST_P(TextCellTest, PowerOnTextModeHasTheCardsCell) {
  const TextCellCase& c = GetParam();
  make_machine(c.adapter);
  pokeb(c.segment, 0, 0xDB);  // full block, light grey on black
  pokeb(c.segment, 1, 0x07);
  const Picture p = render();
  EXPECT_EQ(p.width, c.width);
  EXPECT_EQ(p.height, c.height);
  EXPECT_EQ(pixel(p, 0, 0), 0xFFAAAAAAu);
  EXPECT_EQ(pixel(p, 0, c.height / 25 - 1), 0xFFAAAAAAu);
  EXPECT_EQ(pixel(p, 0, c.height / 25), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Adapters, TextCellTest,
                         ::testing::Values(TextCellCase{AdapterKind::svga, 720, 400, 0xB800},
                                           TextCellCase{AdapterKind::mcga, 640, 400, 0xB800},
                                           TextCellCase{AdapterKind::ega, 640, 350, 0xB800},
                                           TextCellCase{AdapterKind::cga, 640, 200, 0xB800},
                                           TextCellCase{AdapterKind::hercules, 720, 350, 0xB000}));

}  // namespace
}  // namespace pc::video_test

// SPDX-License-Identifier: MIT
// Video memory at the register level: write modes, read modes, latches, chain-4, banks, windows.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/video/tests/video_fixture.h"
#include "platform/video/video_state.h"

namespace pc::video_test {
namespace {

class PlanarTest : public VideoTest {
 protected:
  void SetUp() override {
    make_machine(AdapterKind::svga);
    set_mode(0x12);
    // Plane p of byte 0 holds kPlanes[p]: written one plane at a time through the map mask.
    for (unsigned p = 0; p < 4; ++p) {
      seq(2, static_cast<uint8_t>(1 << p));
      pokeb(0xA000, 0, kPlanes[p]);
    }
    seq(2, 0x0F);
  }
  static constexpr uint8_t kPlanes[4] = {0xAA, 0x0F, 0xF0, 0x3C};

  void expect_planes(uint16_t offset, const uint8_t (&want)[4]) {
    for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(plane_byte(p, offset), want[p]) << "plane " << p;
  }
};

TEST_F(PlanarTest, WriteMode0SetResetUnderBitMaskKeepsLatchedBits) {
  (void)peekb(0xA000, 0);  // loads the latches
  gc(1, 0x0F);             // set/reset on every plane
  gc(0, 0x05);             // planes 0 and 2 set, 1 and 3 cleared
  gc(8, 0x0F);             // only the low nibble comes from set/reset
  pokeb(0xA000, 0, 0x00);
  gc(1, 0);
  gc(8, 0xFF);
  expect_planes(0, {0xAF, 0x00, 0xFF, 0x30});
}

TEST_F(PlanarTest, WriteMode0RotateAndLogicalFunctions) {
  struct Case {
    uint8_t rotate, value;
    uint8_t want[4];
  };
  const Case cases[] = {
      {0x01, 0x03, {0x81, 0x81, 0x81, 0x81}},  // rotate right by one, replace
      {0x08, 0xF0, {0xA0, 0x00, 0xF0, 0x30}},  // AND with the latches
      {0x10, 0x01, {0xAB, 0x0F, 0xF1, 0x3D}},  // OR
      {0x18, 0xFF, {0x55, 0xF0, 0x0F, 0xC3}},  // XOR
  };
  for (const Case& c : cases) {
    release_machine();
    SetUp();
    (void)peekb(0xA000, 0);
    gc(3, c.rotate);
    pokeb(0xA000, 0, c.value);
    gc(3, 0);
    expect_planes(0, c.want);
  }
}

TEST_F(PlanarTest, WriteMode1CopiesTheLatches) {
  (void)peekb(0xA000, 0);
  gc(5, 0x01);
  pokeb(0xA000, 7, 0x00);
  expect_planes(7, {0xAA, 0x0F, 0xF0, 0x3C});
}

TEST_F(PlanarTest, WriteMode2SetsOnePixelInAllPlanes) {
  // The viewer's planar line writer: bit mask for the pixel, read to latch, write the colour.
  gc(5, 0x02);
  gc(8, 0x80);
  (void)peekb(0xA000, 0);
  pokeb(0xA000, 0, 0x09);
  gc(8, 0x01);
  (void)peekb(0xA000, 0);
  pokeb(0xA000, 0, 0x06);
  gc(8, 0xFF);
  expect_planes(0, {0xAA, 0x0F, 0x71, 0xBC});
}

TEST_F(PlanarTest, WriteMode3MasksSetResetWithTheRotatedData) {
  (void)peekb(0xA000, 0);
  gc(5, 0x03);
  gc(0, 0x0C);  // colour 12: planes 2 and 3
  gc(8, 0xF0);
  pokeb(0xA000, 0, 0x3C);  // effective mask 0x3C & 0xF0 = 0x30
  expect_planes(0, {0x8A, 0x0F, 0xF0, 0x3C});
}

TEST_F(PlanarTest, ReadMode1ComparesColours) {
  // Pixel colours of byte 0, left to right: planes (AA,0F,F0,3C) give 5,5,D,D,E,E,A,A... compare.
  gc(5, 0x08);
  gc(2, 0x05);
  gc(7, 0x0F);
  const uint8_t five = peekb(0xA000, 0);
  gc(7, 0x01);  // only plane 0 counts: every pixel with bit 0 set
  const uint8_t odd = peekb(0xA000, 0);
  gc(5, 0);
  uint8_t want_five = 0, want_odd = 0;
  for (unsigned x = 0; x < 8; ++x) {
    unsigned colour = 0;
    for (unsigned p = 0; p < 4; ++p) colour |= ((kPlanes[p] >> (7 - x)) & 1u) << p;
    if (colour == 5) want_five |= static_cast<uint8_t>(0x80 >> x);
    if (colour & 1) want_odd |= static_cast<uint8_t>(0x80 >> x);
  }
  EXPECT_EQ(five, want_five);
  EXPECT_EQ(odd, want_odd);
  EXPECT_NE(want_five, 0);
}

// A block read (copy_from_far) returns what byte reads return, in every read map and in read
// mode 1, leaves the latches at the last cell, and reads plain memory around the window.
TEST_F(PlanarTest, BlockReadsReturnWhatByteReadsDo) {
  seq(2, 0x0F);
  for (uint16_t i = 1; i < 64; ++i) {
    for (unsigned p = 0; p < 4; ++p) {
      seq(2, static_cast<uint8_t>(1 << p));
      pokeb(0xA000, i, static_cast<uint8_t>(i * 37 + p * 91));
    }
  }
  seq(2, 0x0F);
  struct Case {
    uint8_t mode, read_map;
  };
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{0, 3}, Case{0x08, 0}}) {
    gc(5, c.mode);
    gc(4, c.read_map);
    gc(2, 0x05);
    gc(7, 0x0F);
    std::vector<uint8_t> one_by_one(64), block(64);
    for (uint16_t i = 0; i < 64; ++i) one_by_one[i] = peekb(0xA000, i);
    copy_from_far(block.data(), MK_FP(0xA000, 0), block.size());
    EXPECT_EQ(block, one_by_one) << "mode " << int{c.mode} << " map " << int{c.read_map};
    // The latches hold the last cell: write mode 1 copies them to byte 100.
    gc(5, 0x01);
    pokeb(0xA000, 100, 0);
    for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(plane_byte(p, 100), plane_byte(p, 63)) << "plane " << p;
  }
  gc(5, 0);
  gc(4, 0);
  // From below the window into it: plain memory, then plane 0.
  pokeb(0x9FFF, 0xE, 0x5A);
  pokeb(0x9FFF, 0xF, 0xA5);
  uint8_t across[4] = {};
  copy_from_far(across, MK_FP(0x9FFF, 0xE), sizeof across);
  EXPECT_EQ(across[0], 0x5A);
  EXPECT_EQ(across[1], 0xA5);
  EXPECT_EQ(across[2], kPlanes[0]);
  EXPECT_EQ(across[3], peekb(0xA000, 1));
}

TEST_F(VideoTest, Chain4SpreadsBytesOverThePlanes) {
  make_machine(AdapterKind::vga);
  set_mode(0x13);
  for (uint16_t i = 0; i < 8; ++i) pokeb(0xA000, i, static_cast<uint8_t>(0x10 + i));
  EXPECT_EQ(peekb(0xA000, 5), 0x15);
  EXPECT_EQ(video_state(machine()).vram[5], 0x15);  // plane 1, byte 1
  seq(2, 0x0D);                                     // plane 1 write-protected
  pokeb(0xA000, 5, 0x77);
  pokeb(0xA000, 6, 0x66);
  EXPECT_EQ(peekb(0xA000, 5), 0x15);
  EXPECT_EQ(peekb(0xA000, 6), 0x66);
  // Unchained (mode X) the same memory is planar: plane 1, byte 1 is pixel 5.
  seq(4, 0x06);
  seq(2, 0x0F);
  gc(5, 0x00);
  gc(4, 1);
  EXPECT_EQ(peekb(0xA000, 1), 0x15);
}

struct BankCase {
  AdapterKind adapter;
  bool paradise_style;
};

class BankTest : public VideoTest, public ::testing::WithParamInterface<BankCase> {
 protected:
  void select_bank(uint8_t b) {
    if (GetParam().paradise_style) {
      gc(0x0F, 0x05);
      gc(0x09, static_cast<uint8_t>(b * 16));
    } else {
      outportb(0x3CD, static_cast<uint8_t>(b | (b << 3) | 0x40));
    }
  }
};

TEST_P(BankTest, LineAcrossA64KBoundaryIsWholeOnTheScreen) {
  make_machine(GetParam().adapter);
  set_mode(0x2E);  // 640 x 480, 256 colours: line 102 spans 65280 to 65919
  const uint32_t line = 102u * 640;
  for (unsigned x = 0; x < 640; ++x) {
    const uint32_t a = line + x;
    select_bank(static_cast<uint8_t>(a >> 16));
    pokeb(0xA000, static_cast<uint16_t>(a & 0xFFFF), static_cast<uint8_t>(x % 200 + 32));
  }
  const Picture p = render();
  ASSERT_EQ(p.width, 640);
  Picture reference = p;
  for (unsigned x = 0; x < 640; ++x) {
    const uint8_t* dac = video_state(machine()).dac[x % 200 + 32];
    const uint32_t want = 0xFF000000u | uint32_t((dac[0] << 2) | (dac[0] >> 4)) << 16 |
                          uint32_t((dac[1] << 2) | (dac[1] >> 4)) << 8 |
                          uint32_t((dac[2] << 2) | (dac[2] >> 4));
    ASSERT_EQ(pixel(p, static_cast<int>(x), 102), want) << "x " << x;
  }
  // Reading back through the bank gives the same bytes.
  select_bank(1);
  EXPECT_EQ(peekb(0xA000, 0), (256 % 200) + 32);
  // copy_to_far through a bank, like the 256-colour copy of a whole line.
  std::vector<uint8_t> row(640, 7);
  select_bank(2);
  copy_to_far(MK_FP(0xA000, 0), row.data(), row.size());
  EXPECT_EQ(video_state(machine()).vram[2u << 16], 7);
}

INSTANTIATE_TEST_SUITE_P(Styles, BankTest,
                         ::testing::Values(BankCase{AdapterKind::svga, false},
                                           BankCase{AdapterKind::svga_paradise, true}));

TEST_F(VideoTest, EachSvgaHonoursOnlyItsOwnBankRegister) {
  make_machine(AdapterKind::svga);
  set_mode(0x2E);
  gc(0x0F, 0x05);
  gc(0x09, 0x10);  // Paradise bank 1: not this card's register
  pokeb(0xA000, 0, 0x11);
  EXPECT_EQ(video_state(machine()).vram[0], 0x11);
  release_machine();

  make_machine(AdapterKind::svga_paradise);
  set_mode(0x2E);
  outportb(0x3CD, 0x49);  // Tseng bank 1: ignored
  pokeb(0xA000, 0, 0x22);
  EXPECT_EQ(video_state(machine()).vram[0], 0x22);
  gc(0x09, 0x10);  // still locked: ignored
  pokeb(0xA000, 1, 0x33);
  EXPECT_EQ(video_state(machine()).vram[1], 0x33);
  gc(0x0F, 0x05);
  gc(0x09, 0x01);  // 4 KiB granularity
  pokeb(0xA000, 0, 0x44);
  EXPECT_EQ(video_state(machine()).vram[0x1000], 0x44);
}

TEST_F(VideoTest, LargePlanarModesUseThe128KWindow) {
  make_machine(AdapterKind::svga);
  set_mode(0x37);  // 1024 x 768 x 16: 96 KiB a plane
  gc(5, 0x02);
  gc(8, 0x80);
  (void)peekb(0xB000, 0);
  pokeb(0xB000, 0, 0x0C);  // plane offset 65536: line 512, pixel 0
  gc(8, 0xFF);
  gc(5, 0x00);
  const Picture p = render();
  ASSERT_EQ(p.width, 1024);
  ASSERT_EQ(p.height, 768);
  // Mode 37h maps palette registers straight to the DAC: colour 12 is DAC entry 12 (light red).
  EXPECT_EQ(pixel(p, 0, 512), 0xFFFF5555u);
  EXPECT_EQ(pixel(p, 1, 512), 0xFF000000u);
  EXPECT_EQ(pixel(p, 0, 511), 0xFF000000u);
  // Text memory at B8000h is video memory in this mode, not ordinary memory.
  (void)peekb(0xB800, 0);
  pokeb(0xB800, 0, 0x55);
  EXPECT_EQ(machine().memory[0xB8000], 0x20);  // left as the text mode's blank
}

// A block move into the window must leave memory exactly as the same bytes written one by one.
struct BlockCase {
  const char* what;
  AdapterKind adapter;
  uint8_t mode;
  std::vector<std::pair<uint8_t, uint8_t>> gc, seq;  // register writes after the mode set
  uint8_t tseng_bank;
  uint32_t linear, length;
};

class BlockWriteTest : public VideoTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockWriteTest, EqualsByteByByteWrites) {
  const BlockCase& c = GetParam();
  SCOPED_TRACE(c.what);
  make_machine(c.adapter);
  set_mode(c.mode);
  VideoState& v = video_state(machine());
  uint32_t seed = 12345;
  const auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
  for (uint32_t i = 0; i < v.memory_size; ++i) v.vram[i] = next();
  if (c.adapter == AdapterKind::svga) outportb(0x3CD, c.tseng_bank);
  for (auto [index, value] : c.seq) seq(index, value);
  for (auto [index, value] : c.gc) gc(index, value);
  (void)MK_FP(0xA000, 0x0123).read();  // latches from somewhere else
  std::vector<uint8_t> bytes(c.length);
  for (uint8_t& b : bytes) b = next();

  const std::vector<uint8_t> vram_before(v.vram, v.vram + kVideoMemoryMax);
  const std::vector<uint8_t> memory_before(machine().memory, machine().memory + 0xC0000);
  for (uint32_t i = 0; i < c.length; ++i) FarPtr{c.linear + i}.write(0, bytes[i]);
  const std::vector<uint8_t> vram_one_by_one(v.vram, v.vram + kVideoMemoryMax);
  const std::vector<uint8_t> memory_one_by_one(machine().memory, machine().memory + 0xC0000);
  ASSERT_NE(vram_one_by_one, vram_before) << "the case writes nothing";

  std::copy(vram_before.begin(), vram_before.end(), v.vram);
  std::copy(memory_before.begin(), memory_before.end(), machine().memory);
  const uint32_t latch = v.latch, generation = machine().flags.picture_generation.load();
  copy_to_far(FarPtr{c.linear}, bytes.data(), bytes.size());
  EXPECT_EQ(v.latch, latch);
  EXPECT_NE(machine().flags.picture_generation.load(), generation);
  EXPECT_TRUE(std::equal(vram_one_by_one.begin(), vram_one_by_one.end(), v.vram));
  EXPECT_TRUE(std::equal(memory_one_by_one.begin(), memory_one_by_one.end(), machine().memory));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BlockWriteTest,
    ::testing::Values(
        BlockCase{"write mode 2, whole bytes", AdapterKind::svga, 0x12, {{5, 2}}, {}, 0, 0xA0000, 300},
        BlockCase{"write mode 2 under a bit mask",
                  AdapterKind::svga,
                  0x12,
                  {{5, 2}, {8, 0x3C}},
                  {},
                  0,
                  0xA0010,
                  77},
        BlockCase{"write mode 2, two planes", AdapterKind::svga, 0x12, {{5, 2}}, {{2, 0x05}}, 0, 0xA0000, 64},
        BlockCase{"write mode 2 with XOR", AdapterKind::svga, 0x12, {{5, 2}, {3, 0x18}}, {}, 0, 0xA0000, 64},
        BlockCase{"write mode 0, set/reset and rotate",
                  AdapterKind::svga,
                  0x12,
                  {{0, 0x0A}, {1, 0x06}, {3, 0x0B}, {8, 0xE7}},
                  {},
                  0,
                  0xA0100,
                  90},
        BlockCase{"write mode 1", AdapterKind::svga, 0x12, {{5, 1}}, {{2, 0x0B}}, 0, 0xA0000, 40},
        BlockCase{"write mode 3",
                  AdapterKind::svga,
                  0x12,
                  {{5, 3}, {0, 0x09}, {3, 0x02}, {8, 0x7E}},
                  {},
                  0,
                  0xA0000,
                  40},
        BlockCase{"planar across the 64K of the 128K window, top bank",
                  AdapterKind::svga,
                  0x37,
                  {{5, 2}},
                  {},
                  0x07,
                  0xAFF00,
                  0x200},
        BlockCase{"chain-4, plain", AdapterKind::vga, 0x13, {}, {}, 0, 0xA0000, 1000},
        BlockCase{"chain-4 under a map mask", AdapterKind::vga, 0x13, {}, {{2, 0x0D}}, 0, 0xA0001, 99},
        BlockCase{"chain-4 with set/reset",
                  AdapterKind::vga,
                  0x13,
                  {{0, 0x03}, {1, 0x05}, {3, 0x10}},
                  {},
                  0,
                  0xA0000,
                  99},
        BlockCase{"chain-4 wrapping at the end of memory",
                  AdapterKind::svga_paradise,
                  0x2E,
                  {{0x0F, 0x05}, {0x09, 0xFF}},
                  {},
                  0,
                  0xA0F00,
                  0x300},
        BlockCase{"into the window from below and out of it",
                  AdapterKind::vga,
                  0x13,
                  {},
                  {},
                  0,
                  0x9FF80,
                  0x10100}));

TEST_F(VideoTest, SixteenColourAdaptersWithoutTheModeIgnoreIt) {
  make_machine(AdapterKind::vga);
  set_mode(0x12);
  set_mode(0x37);  // not a plain VGA mode: nothing changes
  EXPECT_EQ(video_state(machine()).mode, 0x12);
  EXPECT_EQ(peekb(0x40, 0x49), 0x12);
}

}  // namespace
}  // namespace pc::video_test

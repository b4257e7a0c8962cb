// SPDX-License-Identifier: MIT
// The planar line writer against the planes it must leave: every pixel of the row in its bit of all
// four planes, every other bit as it was, whatever mix of whole bytes and shared bytes the row has.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/video_state.h"
#include "programs/gifview/line_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct RowCase {
  const char* what;
  uint32_t offset;
  uint8_t start_bit;
  uint32_t count;
  int run;  // pixels of one colour in a row (1: every pixel its own)
  uint32_t limit;
};

class PlanarRows : public ::testing::TestWithParam<RowCase> {
 protected:
  void SetUp() override {
    pc::MachineOptions options = pc::headless_options();
    options.adapter = pc::AdapterKind::svga;
    ASSERT_FALSE(pc::make_headless_machine(options).has_value());
    pc::Registers r;
    r.ax = 0x37;  // 1024 x 768 x 16: planes of 96K through the 128K window
    pc::int86(0x10, r);
  }
  void TearDown() override { pc::release_machine(); }
};

TEST_P(PlanarRows, EveryPixelInItsBitAndNothingElse) {
  const RowCase& c = GetParam();
  SCOPED_TRACE(c.what);
  pc::VideoState& v = video_state(pc::machine());
  uint32_t seed = 99;
  const auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
  for (uint32_t i = 0; i < 0x20000 * 4; ++i) v.vram[i] = next();
  Bytes pixels(c.count);
  for (uint32_t i = 0; i < c.count;) {
    // Colours with junk in the high bits, which write mode 2 ignores.
    const uint8_t colour = next();
    for (int k = 0; k < c.run && i < c.count; ++k) pixels[i++] = colour;
  }
  Bytes want(v.vram, v.vram + 0x20000 * 4);
  uint32_t offset = c.offset;
  uint8_t bit = c.start_bit;
  for (uint32_t i = 0; i < c.count && offset < c.limit; ++i) {
    for (unsigned p = 0; p < 4; ++p) {
      uint8_t& b = want[offset * 4 + p];
      b = static_cast<uint8_t>((pixels[i] >> p) & 1 ? b | bit : b & ~bit);
    }
    bit >>= 1;
    if (!bit) {
      bit = 0x80;
      ++offset;
    }
  }

  gifview::begin_planar_writes();
  gifview::write_planar_pixels(c.offset, c.start_bit, pixels.data(), c.count, c.limit);
  gifview::end_planar_writes();
  for (uint32_t i = 0; i < want.size(); ++i) ASSERT_EQ(v.vram[i], want[i]) << "plane byte " << i / 4;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlanarRows,
    ::testing::Values(RowCase{"every pixel its own colour", 1000, 0x80, 333, 1, 0x20000},
                      RowCase{"long runs from the byte's edge", 1000, 0x80, 1024, 57, 0x20000},
                      RowCase{"runs of whole bytes, starting mid-byte", 2000, 0x10, 1000, 16, 0x20000},
                      RowCase{"one colour throughout", 5, 0x02, 4000, 5000, 0x20000},
                      RowCase{"across the first 64K of the window", 0xFFC0, 0x80, 1024, 24, 0x20000},
                      RowCase{"cut at the end of the window", 0x1FFF0, 0x40, 1024, 9, 0x20000}));

}  // namespace

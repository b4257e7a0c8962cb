// SPDX-License-Identifier: MIT
// The input status register's retrace, measured as a program measures it.
#include "platform/machine/clock.h"
#include "platform/video/retrace.h"
#include "platform/video/tests/video_fixture.h"
#include "platform/video/video_state.h"

namespace pc::video_test {
namespace {

// Waits for bit 3 to go from 0 to 1; returns the number of port reads it took.
int wait_retrace_start() {
  int reads = 0;
  while (inportb(0x3DA) & 0x08) ++reads;
  while (!(inportb(0x3DA) & 0x08)) ++reads;
  return reads + 1;
}

// The animation player's measurement: PIT channel 0 in mode 3 from retrace start to retrace start.
int measure_retrace() {
  disable();
  wait_retrace_start();
  outportb(0x43, 0x36);
  outportb(0x40, 0);
  outportb(0x40, 0);
  wait_retrace_start();
  outportb(0x43, 0x00);
  const unsigned low = inportb(0x40);
  const unsigned count = low | inportb(0x40) << 8;
  outportb(0x43, 0x36);
  outportb(0x40, 0xFF);
  outportb(0x40, 0xFF);
  enable();
  return static_cast<int>(((65536 - count) % 65536) / 2);
}

TEST_F(VideoTest, RetraceMeasuresAsTheModesRefreshRate) {
  make_machine(AdapterKind::vga);
  set_mode(0x13);
  EXPECT_NEAR(measure_retrace(), 17045, 1);  // 70 Hz: 17045.46 clocks
  EXPECT_NEAR(measure_retrace(), 17045, 1);
  set_mode(0x12);
  EXPECT_NEAR(measure_retrace(), 19886, 1);  // 60 Hz
}

TEST_F(VideoTest, FramesStartAtExactClocksAndPollingWaitsForEdges) {
  make_machine(AdapterKind::vga);
  set_mode(0x13);
  const VideoState& v = video_state(machine());
  EXPECT_EQ(frame_start(v, 1), 17045u);
  EXPECT_EQ(frame_start(v, 3), 51136u);  // floor(3 * 1193182 / 70)
  EXPECT_EQ(status_at(v, 51135) & kStatusRetrace, 0);
  EXPECT_EQ(status_at(v, 51136) & kStatusRetrace, kStatusRetrace);
  EXPECT_EQ(next_status_change(v, 51000), 51136u);

  wait_retrace_start();
  const uint64_t first = clock_now();
  int reads = 0;
  for (int frame = 0; frame < 10; ++frame) reads += wait_retrace_start();
  const uint64_t elapsed = clock_now() - first;
  EXPECT_GE(elapsed, 10u * 17045);
  EXPECT_LE(elapsed, 10u * 17046);
  // A handful of reads a frame: the wait jumps from edge to edge instead of spinning.
  EXPECT_LT(reads, 10 * 8);
  // Display enable: bit 0 is clear in the active lines of the frame.
  bool saw_active = false;
  for (int i = 0; i < 4 && !saw_active; ++i) saw_active = !(inportb(0x3DA) & kStatusDisplayOff);
  EXPECT_TRUE(saw_active);
}

}  // namespace
}  // namespace pc::video_test

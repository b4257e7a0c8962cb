// SPDX-License-Identifier: MIT
// The screen recorder's cost for one changed frame: render, hash, index and encode, for the text
// screen and for pictures of the viewer's modes.
#include <benchmark/benchmark.h>

#include "bench/support/bench_machine.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/record/gif_frames.h"
#include "platform/video/renderer.h"

namespace {

using namespace pc;

// A screen full of text in all sixteen colours, or a picture of diagonal bands through the BIOS.
void fill_screen(uint8_t mode, int width, int height) {
  if (mode == 3) {
    for (int i = 0; i < 80 * 25; ++i) {
      poke(0xB800, static_cast<uint16_t>(i * 2), static_cast<uint8_t>('A' + i % 26));
      poke(0xB800, static_cast<uint16_t>(i * 2 + 1), static_cast<uint8_t>(i % 16 + 16 * (i / 80 % 8)));
    }
    return;
  }
  const int colours = mode == 0x13 ? 256 : 16;
  for (int y = 0; y < height; y += 1) {
    for (int x = 0; x < width; x += 1) {
      Registers r;
      r.ax = static_cast<uint16_t>(0x0C00 | ((x + y) / 7 % colours));
      r.cx = static_cast<uint16_t>(x);
      r.dx = static_cast<uint16_t>(y);
      int86(0x10, r);
    }
  }
}

void BM_RecordOneFrame(benchmark::State& state) {
  const auto mode = static_cast<uint8_t>(state.range(0));
  bh_bench::MachineInMode m(mode);
  fill_screen(mode, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  size_t bytes = 0;
  for (auto _ : state) {
    Picture picture;
    render_display(machine(), picture, true);
    benchmark::DoNotOptimize(frame_hash(picture));
    const std::vector<uint8_t> frame = gif_frame(index_picture(picture), 1);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["frame_bytes"] = static_cast<double>(bytes);
}
// mode, width, height: the 720x400 text screen, 320x200x256, 640x480x16.
BENCHMARK(BM_RecordOneFrame)
    ->Args({3, 720, 400})
    ->Args({0x13, 320, 200})
    ->Args({0x12, 640, 480})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

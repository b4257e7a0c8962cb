// SPDX-License-Identifier: MIT
// Applying delta frames of the intro against memcpy of the frames they make, side by side; and the
// host CPU of the window while the intro plays at 70 frames a second, against a still picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/host_run.h"
#include "disk/intro/intro_animation.h"
#include "formats/lpf_codes.h"

namespace {

struct Delta {
  lpf::Bytes body;
  lpf::Frame result;        // the frame after the delta
  std::size_t written = 0;  // pixels the codes write (dumps and runs)
};

std::size_t bytes_written(const lpf::Frame& from, const lpf::Frame& to) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < from.size(); ++i) n += from[i] != to[i];
  return n;
}

// Ten consecutive deltas from the middle of the intro.
const std::vector<Delta>& intro_deltas() {
  static const std::vector<Delta> deltas = [] {
    std::vector<Delta> d;
    lpf::Frame previous = intro::intro_frame(300);
    for (int k = 301; k <= 310; ++k) {
      lpf::Frame next = intro::intro_frame(k);
      Delta delta;
      delta.body = formats::delta_body(formats::encode_delta(previous, next));
      delta.written = bytes_written(previous, next);
      delta.result = next;
      d.push_back(std::move(delta));
      previous = std::move(next);
    }
    return d;
  }();
  return deltas;
}

std::size_t total_written() {
  std::size_t n = 0;
  for (const Delta& d : intro_deltas()) n += d.written;
  return n;
}

void BM_ApplyIntroDeltas(benchmark::State& state) {
  const std::vector<Delta>& deltas = intro_deltas();
  lpf::Frame frame = deltas.back().result;
  for (auto _ : state) {
    for (const Delta& d : deltas) {
      formats::apply_body(d.body.data(), static_cast<uint32_t>(d.body.size()), frame.data());
    }
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_written()));
}
BENCHMARK(BM_ApplyIntroDeltas);

// The frames the deltas make, copied whole with memcpy.
void BM_MemcpyOfTheFrames(benchmark::State& state) {
  const std::size_t n = lpf::kFrameBytes;
  const std::vector<Delta>& deltas = intro_deltas();
  lpf::Frame frame(lpf::kFrameBytes);
  for (auto _ : state) {
    for (const Delta& d : deltas) std::memcpy(frame.data(), d.result.data(), n);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * deltas.size()));
}
BENCHMARK(BM_MemcpyOfTheFrames);

// Both, timed in turn, with their ratio (the target is at most 1.2).
void BM_DeltaAgainstMemcpy(benchmark::State& state) {
  const std::vector<Delta>& deltas = intro_deltas();
  const std::size_t n = lpf::kFrameBytes;
  lpf::Frame frame = deltas.back().result, copy(lpf::kFrameBytes);
  double apply_ns = 0, copy_ns = 0;
  constexpr int kRounds = 200;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) {
      for (const Delta& d : deltas)
        formats::apply_body(d.body.data(), static_cast<uint32_t>(d.body.size()), frame.data());
      benchmark::DoNotOptimize(frame.data());
    }
    auto t1 = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) {
      for (const Delta& d : deltas) std::memcpy(copy.data(), d.result.data(), n);
      benchmark::DoNotOptimize(copy.data());
    }
    auto t2 = std::chrono::steady_clock::now();
    apply_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copy_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  state.counters["pixels_changed_per_frame"] = static_cast<double>(total_written() / deltas.size());
  state.counters["apply_over_memcpy"] = copy_ns > 0 ? apply_ns / copy_ns : 0;
}
BENCHMARK(BM_DeltaAgainstMemcpy)->Unit(benchmark::kMillisecond);

bh_bench::HostRun run_in_window(const std::vector<std::string>& program, int seconds) {
  std::vector<std::string> words = {std::string(BH_BIN_DIR) + "/pc", "--display=sdl", "--adapter=vga",
                                    "--timeout=" + std::to_string(seconds),
                                    "--drive=C:" + std::string(BH_DISK_DIR)};
  words.insert(words.end(), program.begin(), program.end());
  return bh_bench::run_measured(words);
}

// Share of a core from the difference of a 9-second and a 3-second run, so start-up drops out.
double steady_cpu_percent(const std::vector<std::string>& program, bool& ok) {
  const bh_bench::HostRun short_run = run_in_window(program, 3);
  const bh_bench::HostRun long_run = run_in_window(program, 9);
  ok = short_run.started && long_run.started;
  const double wall = long_run.wall_seconds - short_run.wall_seconds;
  return wall > 0 ? 100.0 * (long_run.cpu_seconds - short_run.cpu_seconds) / wall : 0;
}

// The intro playing in the window against a still picture in it: the share of a core beyond
// what the window costs on the still picture (the target is under 3).
void BM_WindowAnimationHostCpu(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  double still = 0, animation = 0;
  bool ok_still = false, ok_animation = false;
  for (auto _ : state) {
    still = steady_cpu_percent({std::string(BH_BIN_DIR) + "/frontend_picture"}, ok_still);
    animation = steady_cpu_percent({std::string(BH_BIN_DIR) + "/animplay", "-l", "SGZ30.exe"}, ok_animation);
  }
  if (!ok_still || !ok_animation) {
    state.SkipWithError("cannot start pc");
    return;
  }
  state.counters["still_cpu_percent_of_core"] = still;
  state.counters["animation_cpu_percent_of_core"] = animation;
  state.counters["beyond_still_percent_of_core"] = animation - still;
}
BENCHMARK(BM_WindowAnimationHostCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

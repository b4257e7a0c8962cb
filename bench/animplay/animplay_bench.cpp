// SPDX-License-Identifier: MIT
// Applying the intro's delta frames with the player's decoder against a plain decoder of the same
// codes with the same checks, side by side (a memcpy of each frame beside them for information);
// and the host CPU of the window while the intro plays at 70 frames a second, against a still
// picture.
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

// Every delta of the intro, in order, from its first frame to its last: 699 frames whose codes
// differ in number and kind, so no predictor learns them.
struct IntroDeltas {
  lpf::Frame first, last;
  std::vector<lpf::Bytes> bodies;
  std::size_t codes = 0;  // of all the deltas together
};

const IntroDeltas& intro_deltas() {
  static const IntroDeltas deltas = [] {
    IntroDeltas d;
    const std::vector<lpf::Frame> frames = intro::intro_frames();
    d.first = frames.front();
    d.last = frames.back();
    for (std::size_t k = 1; k < frames.size(); ++k) {
      formats::CodeCounts counts;
      d.bodies.push_back(formats::delta_body(formats::encode_delta(frames[k - 1], frames[k], &counts)));
      d.codes += static_cast<std::size_t>(counts.dump + counts.long_dump + counts.short_run +
                                          counts.long_run + counts.short_skip + counts.long_skip);
    }
    return d;
  }();
  return deltas;
}

// The same codes decoded the plain way, written for the comparison: one test per code kind, the
// library's copy and fill, and the player's checks against the body's end and the frame's.
formats::ApplyResult plain_decode(const uint8_t* data, uint32_t size, uint8_t* frame) {
  using formats::ApplyResult;
  constexpr uint32_t kFrame = 64000;
  uint32_t in = 0, p = 0;
  while (in < size) {
    const uint8_t c = data[in++];
    uint32_t n = 0;
    if (c == 0x00) {  // short run
      if (size - in < 2) return ApplyResult::lp5;
      n = data[in];
      if (kFrame - p < n) return ApplyResult::lpc;
      std::memset(frame + p, data[in + 1], n);
      in += 2;
    } else if (c < 0x80) {  // short dump
      n = c;
      if (size - in < n) return ApplyResult::lp5;
      if (kFrame - p < n) return ApplyResult::lpc;
      std::memcpy(frame + p, data + in, n);
      in += n;
    } else if (c > 0x80) {  // short skip
      n = c - 0x80u;
      if (kFrame - p < n) return ApplyResult::lpc;
    } else {  // a long code in the next word
      if (size - in < 2) return ApplyResult::lp5;
      const uint32_t w = static_cast<uint32_t>(data[in] | data[in + 1] << 8);
      in += 2;
      if (w == 0) return ApplyResult::done;
      n = w & 0x3FFF;
      if (w >= 0xC000 && size - in < 1) return ApplyResult::lp5;
      if (w >= 0x8000 && w < 0xC000 && size - in < n) return ApplyResult::lp5;
      if (kFrame - p < (w < 0x8000 ? w : n)) return ApplyResult::lpc;
      if (w < 0x8000) {
        n = w;
      } else if (w < 0xC000) {
        std::memcpy(frame + p, data + in, n);
        in += n;
      } else {
        std::memset(frame + p, data[in++], n);
      }
    }
    p += n;
  }
  return ApplyResult::lp5;
}

formats::ApplyResult plain_apply_body(const uint8_t* body, uint32_t size, uint8_t* frame) {
  // Type 1 with its end code, as the player checks before decoding.
  if (size < 5 || body[0] != 1 || body[1] != 0 || body[size - 3] != 0x80 || body[size - 2] != 0 ||
      body[size - 1] != 0) {
    return formats::ApplyResult::lpa;
  }
  return plain_decode(body + 2, size - 2, frame);
}

using Apply = formats::ApplyResult (*)(const uint8_t*, uint32_t, uint8_t*);

// All the deltas in order onto `frame` (the intro's first frame); false when one fails.
bool play_deltas(Apply apply, lpf::Frame& frame) {
  bool ok = true;
  for (const lpf::Bytes& body : intro_deltas().bodies) {
    ok &= apply(body.data(), static_cast<uint32_t>(body.size()), frame.data()) == formats::ApplyResult::done;
  }
  benchmark::DoNotOptimize(frame.data());
  return ok;
}

void BM_ApplyIntroDeltas(benchmark::State& state) {
  const IntroDeltas& deltas = intro_deltas();
  lpf::Frame frame = deltas.first;
  for (auto _ : state) {
    frame = deltas.first;
    if (!play_deltas(formats::apply_body, frame)) state.SkipWithError("a delta failed");
  }
  if (frame != deltas.last) state.SkipWithError("the player's frames are not the intro's");
  state.counters["codes_per_frame"] =
      static_cast<double>(deltas.codes) / static_cast<double>(deltas.bodies.size());
}
BENCHMARK(BM_ApplyIntroDeltas)->Unit(benchmark::kMillisecond);

void BM_PlainDecoderIntroDeltas(benchmark::State& state) {
  const IntroDeltas& deltas = intro_deltas();
  lpf::Frame frame = deltas.first;
  for (auto _ : state) {
    frame = deltas.first;
    if (!play_deltas(plain_apply_body, frame)) state.SkipWithError("a delta failed");
  }
  if (frame != deltas.last) state.SkipWithError("the plain decoder's frames are not the intro's");
}
BENCHMARK(BM_PlainDecoderIntroDeltas)->Unit(benchmark::kMillisecond);

// The player's decoder and the plain one, timed in turn within each iteration, with their ratio
// (the target: at most 1.0); a memcpy of the whole frame for every delta beside them, as
// information only (it measures the intro's content, not the decoder).
void BM_PlayerAgainstPlainDecoder(benchmark::State& state) {
  const IntroDeltas& deltas = intro_deltas();
  lpf::Frame frame(lpf::kFrameBytes), copy(lpf::kFrameBytes);
  double player_ns = 0, plain_ns = 0, memcpy_ns = 0;
  bool ok = true;
  for (auto _ : state) {
    frame = deltas.first;
    auto t0 = std::chrono::steady_clock::now();
    ok &= play_deltas(formats::apply_body, frame);
    auto t1 = std::chrono::steady_clock::now();
    frame = deltas.first;
    auto t2 = std::chrono::steady_clock::now();
    ok &= play_deltas(plain_apply_body, frame);
    auto t3 = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < deltas.bodies.size(); ++k) {
      std::memcpy(copy.data(), (k % 2 ? deltas.first : deltas.last).data(), lpf::kFrameBytes);
      benchmark::DoNotOptimize(copy.data());
    }
    auto t4 = std::chrono::steady_clock::now();
    player_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
    memcpy_ns += std::chrono::duration<double, std::nano>(t4 - t3).count();
  }
  if (!ok) state.SkipWithError("a delta failed");
  const double frames = static_cast<double>(deltas.bodies.size() * state.iterations());
  state.counters["codes_per_frame"] =
      static_cast<double>(deltas.codes) / static_cast<double>(deltas.bodies.size());
  state.counters["player_us_per_frame"] = player_ns / frames / 1000;
  state.counters["plain_us_per_frame"] = plain_ns / frames / 1000;
  state.counters["player_over_plain"] = plain_ns > 0 ? player_ns / plain_ns : 0;
  state.counters["player_over_memcpy"] = memcpy_ns > 0 ? player_ns / memcpy_ns : 0;
}
BENCHMARK(BM_PlayerAgainstPlainDecoder)->Unit(benchmark::kMillisecond);

bh_bench::HostRun run_in(const char* display, const std::vector<std::string>& program, int seconds) {
  std::vector<std::string> words = {std::string(BH_BIN_DIR) + "/pc",
                                    std::string("--display=") + display,
                                    "--clock=real",
                                    "--adapter=vga",
                                    "--timeout=" + std::to_string(seconds),
                                    "--drive=C:" + std::string(BH_DISK_DIR)};
  words.insert(words.end(), program.begin(), program.end());
  return bh_bench::run_measured(words);
}

struct Steady {
  double cpu_percent = 0, sleeps_per_second = 0;
  double x_server_percent = 0;  // the X server's share of a core meanwhile, under a display
};

// Share of a core, and sleeps a second, from the difference of a 9-second and a 3-second run, so
// start-up drops out.
Steady steady_use(const char* display, const std::vector<std::string>& program, bool& ok) {
  const double x0 = bh_bench::x_server_cpu_seconds();
  const bh_bench::HostRun short_run = run_in(display, program, 3);
  const double x1 = bh_bench::x_server_cpu_seconds();
  const bh_bench::HostRun long_run = run_in(display, program, 9);
  const double x2 = bh_bench::x_server_cpu_seconds();
  ok = short_run.started && long_run.started;
  const double wall = long_run.wall_seconds - short_run.wall_seconds;
  if (wall <= 0) return {};
  return {100.0 * (long_run.cpu_seconds - short_run.cpu_seconds) / wall,
          (long_run.sleeps - short_run.sleeps) / wall, 100.0 * ((x2 - x1) - (x1 - x0)) / wall};
}

// The intro playing headless in real time: the player's share of a core and its sleeps a second
// (the target is under 0.5%).
void BM_HeadlessAnimationHostCpu(benchmark::State& state) {
  Steady use;
  bool ok = false;
  for (auto _ : state)
    use = steady_use("none", {std::string(BH_BIN_DIR) + "/animplay", "-l", "SGZ30.exe"}, ok);
  if (!ok) {
    state.SkipWithError("cannot start pc");
    return;
  }
  state.counters["cpu_percent_of_core"] = use.cpu_percent;
  state.counters["sleeps_per_second"] = use.sleeps_per_second;
}
BENCHMARK(BM_HeadlessAnimationHostCpu)->Iterations(1)->Unit(benchmark::kSecond);

// The intro played headless for 9 s of real time with `--frames=log` beside the same without it,
// each pair in one iteration: host CPU of each and their ratio (the target is at most 1.5). The
// log goes to /dev/null either way, so the difference is the frame watch's.
void BM_HeadlessIntroFrameLogCpu(benchmark::State& state) {
  double with_log = 0, without = 0;
  for (auto _ : state) {
    const bh_bench::HostRun logged =
        run_in("none", {"--log=/dev/null", "--frames=log", "animplay", "-l", "SGZ30.exe"}, 9);
    const bh_bench::HostRun plain = run_in("none", {"--log=/dev/null", "animplay", "-l", "SGZ30.exe"}, 9);
    if (!logged.started || !plain.started) state.SkipWithError("cannot start pc");
    with_log += logged.cpu_seconds;
    without += plain.cpu_seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frames_log_cpu_ms"] = with_log / n * 1000;
  state.counters["plain_cpu_ms"] = without / n * 1000;
  state.counters["ratio"] = without > 0 ? with_log / without : 0;
}
BENCHMARK(BM_HeadlessIntroFrameLogCpu)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// The intro playing in the window against a still picture in it: the share of a core beyond
// what the window costs on the still picture, of the launcher and the player and with the X
// server (the target is under 4 for all of them together).
void BM_WindowAnimationHostCpu(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Steady still, animation;
  bool ok_still = false, ok_animation = false;
  for (auto _ : state) {
    still = steady_use("sdl", {std::string(BH_BIN_DIR) + "/frontend_picture"}, ok_still);
    animation = steady_use("sdl", {std::string(BH_BIN_DIR) + "/animplay", "-l", "SGZ30.exe"}, ok_animation);
  }
  if (!ok_still || !ok_animation) {
    state.SkipWithError("cannot start pc");
    return;
  }
  state.counters["still_cpu_percent_of_core"] = still.cpu_percent;
  state.counters["animation_cpu_percent_of_core"] = animation.cpu_percent;
  state.counters["beyond_still_percent_of_core"] = animation.cpu_percent - still.cpu_percent;
  state.counters["x_server_beyond_still_percent"] = animation.x_server_percent - still.x_server_percent;
  state.counters["all_beyond_still_percent"] =
      animation.cpu_percent + animation.x_server_percent - still.cpu_percent - still.x_server_percent;
  state.counters["sleeps_per_second"] = animation.sleeps_per_second;
}
BENCHMARK(BM_WindowAnimationHostCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

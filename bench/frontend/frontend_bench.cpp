// SPDX-License-Identifier: MIT
// Front-end costs: the terminal's redraw of a text screen (all of it, and one changed cell), a
// graphics picture in half blocks, the host CPU of the window showing a still picture and the
// window's start to quit (run those under xvfb-run; skipped without a display).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/host_run.h"
#include "host/frontend/tty_compose.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace {

// A machine of this process with a full, varied text screen.
pc::MachineState& text_machine() {
  static bool made = false;
  if (!made) {
    pc::MachineOptions options = pc::headless_options();
    if (pc::make_headless_machine(options)) std::abort();
    made = true;
  }
  pc::MachineState& m = pc::machine();
  for (int i = 0; i < 80 * 25; ++i) {
    m.memory[0xB8000 + i * 2] = static_cast<uint8_t>(0x20 + i % 0xDF);
    m.memory[0xB8000 + i * 2 + 1] = static_cast<uint8_t>(i * 7);
  }
  return m;
}

void compose_text(pc::TtyFrame& frame) {
  pc::TextScreen screen;
  pc::host::read_text_screen(screen);
  pc::compose_text_screen(screen, frame);
}

void BM_TtyRedrawFullTextScreen(benchmark::State& state) {
  text_machine();
  pc::TtyPainter painter(pc::TtyColourDepth::truecolor);
  pc::TtyFrame frame;
  std::string out;
  for (auto _ : state) {
    frame.reset(100, 30);
    compose_text(frame);
    painter.invalidate();
    out.clear();
    painter.paint(frame, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_TtyRedrawFullTextScreen);

void BM_TtyRedrawOneChangedCell(benchmark::State& state) {
  pc::MachineState& m = text_machine();
  pc::TtyPainter painter(pc::TtyColourDepth::truecolor);
  pc::TtyFrame frame;
  std::string out;
  frame.reset(100, 30);
  compose_text(frame);
  painter.paint(frame, out);
  uint8_t c = 'A';
  for (auto _ : state) {
    m.memory[0xB8000 + (12 * 80 + 40) * 2] = c = static_cast<uint8_t>(c == 'A' ? 'B' : 'A');
    frame.reset(100, 30);
    compose_text(frame);
    out.clear();
    painter.paint(frame, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_TtyRedrawOneChangedCell);

void BM_TtyGraphicsPictureInHalfBlocks(benchmark::State& state) {
  pc::Picture picture;
  picture.width = 640;
  picture.height = 480;
  picture.pixels.resize(640 * 480);
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = 0xFF000000 | static_cast<uint32_t>(i * 2654435761u);
  pc::TtyPainter painter(pc::TtyColourDepth::truecolor);
  pc::TtyFrame frame;
  std::string out;
  for (auto _ : state) {
    frame.reset(100, 30);
    pc::compose_picture(picture, frame);
    painter.invalidate();
    out.clear();
    painter.paint(frame, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TtyGraphicsPictureInHalfBlocks);

// The launcher showing the still picture for `seconds` of real time (a machine-time limit ends it):
// host CPU of the launcher with its front end and of the program.
bh_bench::HostRun run_still_picture(const char* display, int seconds) {
  return bh_bench::run_measured({std::string(BH_BIN_DIR) + "/pc", std::string("--display=") + display,
                                 "--timeout=" + std::to_string(seconds),
                                 std::string(BH_BIN_DIR) + "/frontend_picture"});
}

// The window while its picture stands still: the CPU of a 7-second run less that of a 2-second
// run, so the start-up (fonts, SDL, the window) drops out; as a share of one core.
void BM_SdlStillPictureHostCpu(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  bh_bench::HostRun short_run, long_run;
  for (auto _ : state) {
    short_run = run_still_picture("sdl", 2);
    long_run = run_still_picture("sdl", 7);
  }
  if (!short_run.started || !long_run.started) {
    state.SkipWithError("cannot start pc");
    return;
  }
  const double still_cpu = long_run.cpu_seconds - short_run.cpu_seconds;
  const double still_wall = long_run.wall_seconds - short_run.wall_seconds;
  state.counters["startup_cpu_seconds"] = short_run.cpu_seconds;
  state.counters["still_cpu_percent_of_core"] = still_wall > 0 ? 100.0 * still_cpu / still_wall : 0;
}
BENCHMARK(BM_SdlStillPictureHostCpu)->Iterations(1)->Unit(benchmark::kSecond);

// The window from the launcher's start to its quit at the program's first key poll, beside a
// minimal SDL2 window that opens, shows a picture and quits (`minimal_sdl_window`, built with
// this benchmark), and beside the same run headless: wall time, host CPU and peak memory, each
// pair in the same iteration. Under a display without a graphics card (Xvfb) the window draws on
// the CPU and starts no OpenGL. Target: at most 1.1 times the minimal window's wall time and CPU.
void BM_SdlStartToQuit(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  char tape[] = "/tmp/bh-bench-quitXXXXXX";
  const int fd = mkstemp(tape);
  (void)!write(fd, "quit\n", 5);
  close(fd);
  const auto run = [&](const char* kind) {
    return bh_bench::run_measured({std::string(BH_BIN_DIR) + "/pc", std::string("--display=") + kind,
                                   std::string("--keys=") + tape, "--timeout=30", "demo"});
  };
  double window_wall = 0, window_cpu = 0, window_peak = 0, headless_wall = 0, headless_peak = 0;
  double minimal_wall = 0, minimal_cpu = 0;
  for (auto _ : state) {
    const bh_bench::HostRun window = run("sdl"), headless = run("none");
    const bh_bench::HostRun minimal =
        bh_bench::run_measured({std::string(BH_BIN_DIR) + "/minimal_sdl_window"});
    if (!window.started || !headless.started || !minimal.started) state.SkipWithError("cannot start pc");
    window_wall += window.wall_seconds;
    window_cpu += window.cpu_seconds;
    minimal_wall += minimal.wall_seconds;
    minimal_cpu += minimal.cpu_seconds;
    headless_wall += headless.wall_seconds;
    window_peak = std::max(window_peak, window.peak_mb);
    headless_peak = std::max(headless_peak, headless.peak_mb);
  }
  unlink(tape);
  const double n = static_cast<double>(state.iterations());
  state.counters["window_ms"] = window_wall / n * 1000;
  state.counters["window_cpu_ms"] = window_cpu / n * 1000;
  state.counters["minimal_ms"] = minimal_wall / n * 1000;
  state.counters["minimal_cpu_ms"] = minimal_cpu / n * 1000;
  state.counters["wall_ratio"] = minimal_wall > 0 ? window_wall / minimal_wall : 0;
  state.counters["cpu_ratio"] = minimal_cpu > 0 ? window_cpu / minimal_cpu : 0;
  state.counters["window_peak_mb"] = window_peak;
  state.counters["headless_ms"] = headless_wall / n * 1000;
  state.counters["headless_peak_mb"] = headless_peak;
}
BENCHMARK(BM_SdlStartToQuit)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

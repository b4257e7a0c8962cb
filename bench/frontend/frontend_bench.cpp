// SPDX-License-Identifier: MIT
// Front-end costs: the terminal's redraw of a text screen (all of it, and one changed cell), a
// graphics picture in half blocks, and the host CPU of the window showing a still picture (run it
// under xvfb-run; skipped without a display).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/frontend/tty_compose.h"
#include "platform/machine/connect.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

extern char** environ;

namespace {

// A machine of this process with a full, varied text screen.
pc::MachineState& text_machine() {
  static bool made = false;
  if (!made) {
    pc::MachineOptions options;
    options.display = pc::DisplayKind::none;
    options.clock = pc::ClockMode::virtual_time;
    if (pc::create_machine(options)) std::abort();
    pc::connect_machine();
    made = true;
  }
  pc::MachineState& m = pc::machine();
  for (int i = 0; i < 80 * 25; ++i) {
    m.memory[0xB8000 + i * 2] = static_cast<uint8_t>(0x20 + i % 0xDF);
    m.memory[0xB8000 + i * 2 + 1] = static_cast<uint8_t>(i * 7);
  }
  return m;
}

void BM_TtyRedrawFullTextScreen(benchmark::State& state) {
  pc::MachineState& m = text_machine();
  pc::TtyPainter painter(pc::TtyColourDepth::truecolor);
  pc::TtyFrame frame;
  std::string out;
  for (auto _ : state) {
    frame.reset(100, 30);
    pc::compose_text_screen(m, true, frame);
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
  pc::compose_text_screen(m, true, frame);
  painter.paint(frame, out);
  uint8_t c = 'A';
  for (auto _ : state) {
    m.memory[0xB8000 + (12 * 80 + 40) * 2] = c = static_cast<uint8_t>(c == 'A' ? 'B' : 'A');
    frame.reset(100, 30);
    pc::compose_text_screen(m, true, frame);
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

// The window showing the still 640x480 picture for three seconds of real time: host CPU of the
// launcher (front end) and the program, as a share of one core.
void BM_SdlStillPictureHostCpu(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  char tape[] = "/tmp/bh-frontend-tapeXXXXXX";
  const int fd = mkstemp(tape);
  const char text[] = "wait:3s Esc\n";
  (void)!write(fd, text, sizeof text - 1);
  close(fd);
  const std::string pc_path = std::string(BH_BIN_DIR) + "/pc";
  const std::string picture = std::string(BH_BIN_DIR) + "/frontend_picture";
  const std::string keys = std::string("--keys=") + tape;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    std::vector<char*> argv{const_cast<char*>(pc_path.c_str()), const_cast<char*>("--display=sdl"),
                            const_cast<char*>(keys.c_str()), const_cast<char*>(picture.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, pc_path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start pc");
      break;
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  }
  unlink(tape);
  state.counters["cpu_seconds"] = cpu / static_cast<double>(state.iterations());
  state.counters["cpu_percent_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0;
}
BENCHMARK(BM_SdlStillPictureHostCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

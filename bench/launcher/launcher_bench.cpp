// SPDX-License-Identifier: MIT
// The one executable as a person starts it, beside giflib's gif2rgb on the same picture, both as
// whole processes in the same run: the launcher with a key tape that quits at the program's first
// key poll, and the viewer showing a 320x200 and a 1024x768 picture to its first key poll. Each
// iteration runs both, so the ratio compares them under the same load. Also the peak memory of
// both (measured apart, in runs of their own: see peak_memory_mb).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/host_run.h"
#include "tests/support/gif_pictures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  double wall_ms = 0;
  int exit_code = -1;
};

// Runs a program to its end in `folder`, standard input and output on /dev/null.
Run run(const std::vector<std::string>& words, const std::string& folder) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  Run result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A scratch folder with the tape and the pictures: the disk's 320x200 and 1024x768 pictures and an
// 8x8 one of our own writer.
struct Scratch {
  fs::path folder = fs::temp_directory_path() / ("bh-bench-launcher-" + std::to_string(getpid()));
  Scratch() {
    fs::create_directories(folder);
    std::ofstream(folder / "tape") << "idle quit\n";
    fs::copy_file(fs::path(BH_DISK_DIR) / "sgz36.exe", folder / "SMALL.GIF",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(BH_DISK_DIR) / "sgz44.exe", folder / "LARGE.GIF",
                  fs::copy_options::overwrite_existing);
    const auto tiny =
        bh_test::encode_gif(8, 8, bh_test::test_colour_table(16),
                            bh_test::pixels_of(8, 8, [](int x, int y) { return (x + y) & 15; }), 4096);
    if (tiny)
      std::ofstream(folder / "TINY.GIF", std::ios::binary)
          .write(reinterpret_cast<const char*>(tiny->data()), static_cast<std::streamsize>(tiny->size()));
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

const Scratch& scratch() {
  static const Scratch s;
  return s;
}

std::vector<std::string> headless_pc(const std::vector<std::string>& program) {
  std::vector<std::string> words = {std::string(BH_BIN_DIR) + "/pc", "--display=none", "--clock=virtual",
                                    "--keys=" + (scratch().folder / "tape").string()};
  words.insert(words.end(), program.begin(), program.end());
  return words;
}

// One iteration: gif2rgb on the picture, then the launcher; wall times and their ratio, and the
// launcher's peak memory.
void compare(benchmark::State& state, const std::vector<std::string>& program, const char* picture) {
  if (!fs::exists(BH_GIF2RGB)) return state.SkipWithError("gif2rgb is not installed (giflib-tools)");
  const std::string folder = scratch().folder.string();
  double pc_ms = 0, giflib_ms = 0;
  for (auto _ : state) {
    const Run g = run({BH_GIF2RGB, "-1", "-o", "/dev/null", picture}, folder);
    const Run p = run(headless_pc(program), folder);
    if (g.exit_code != 0) return state.SkipWithError("gif2rgb failed");
    if (p.exit_code != 130) return state.SkipWithError("the launcher did not run to the tape's quit");
    giflib_ms += g.wall_ms;
    pc_ms += p.wall_ms;
  }
  int code = -1;
  const double peak = bh_bench::peak_memory_mb(headless_pc(program), folder, &code);
  const double giflib_peak = bh_bench::peak_memory_mb({BH_GIF2RGB, "-1", "-o", "/dev/null", picture}, folder);
  if (code != 130) return state.SkipWithError("the launcher did not run to the tape's quit under ptrace");
  const double n = static_cast<double>(state.iterations());
  state.counters["pc_ms"] = pc_ms / n;
  state.counters["gif2rgb_ms"] = giflib_ms / n;
  state.counters["ratio"] = pc_ms / giflib_ms;
  state.counters["pc_peak_MB"] = peak;
  state.counters["gif2rgb_peak_MB"] = giflib_peak;
}

// The launcher and its program to the first key poll, against gif2rgb on an 8x8 picture. Target:
// at most 1.5 times gif2rgb, and a peak of at most 3.5 MB.
void BM_QuitAtFirstKeyPoll(benchmark::State& state) {
  compare(state, {"demo"}, "TINY.GIF");
}
BENCHMARK(BM_QuitAtFirstKeyPoll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The viewer on a 320x200 picture and on a 1024x768 one: at most the time of gif2rgb on each.
void BM_ViewerSmallPicture(benchmark::State& state) {
  compare(state, {"pixo", "SMALL.GIF"}, "SMALL.GIF");
}
BENCHMARK(BM_ViewerSmallPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

void BM_ViewerLargePicture(benchmark::State& state) {
  compare(state, {"pixo", "LARGE.GIF"}, "LARGE.GIF");
}
BENCHMARK(BM_ViewerLargePicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

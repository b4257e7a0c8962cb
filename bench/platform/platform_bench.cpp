// SPDX-License-Identifier: MIT
// Whole-launcher figures: start-up to the first keyboard poll (beside giflib's gif2rgb on the same
// small picture), and the host CPU each front end costs while a program waits for a key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Usage {
  double cpu_seconds = 0;
  double peak_mb = 0;      // the process's peak resident memory
  double page_faults = 0;  // minor and major
  int exit_code = -1;
};

std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs a program to its end with its standard streams on /dev/null (the exit code tells), in `folder`.
Usage run(const std::string& program, const std::vector<std::string>& args, const char* folder = nullptr) {
  std::vector<char*> argv = argv_of(program, args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (folder != nullptr) posix_spawn_file_actions_addchdir_np(&actions, folder);
  pid_t pid = 0;
  Usage usage;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return usage;
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  usage.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                      static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  usage.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  usage.page_faults = static_cast<double>(ru.ru_minflt + ru.ru_majflt);
  usage.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return usage;
}

Usage run_pc(const std::vector<std::string>& args, const char* folder = nullptr) {
  return run(std::string(BH_BIN_DIR) + "/pc", args, folder);
}

std::string tape_file(const char* text) {
  char name[] = "/tmp/bh-bench-tapeXXXXXX";
  const int fd = mkstemp(name);
  (void)!write(fd, text, std::char_traits<char>::length(text));
  close(fd);
  return name;
}

// Machine creation, the program's start and its first keyboard poll (the tape's first key waits
// for it), then quit. Target: under 20 ms.
void BM_StartToFirstKeyPoll(benchmark::State& state) {
  const std::string tape = tape_file("x quit\n");
  for (auto _ : state) {
    const Usage u = run_pc({"--display=none", "--clock=virtual", "--keys=" + tape, "demo"});
    if (u.exit_code != 130) state.SkipWithError("the demo did not run");
  }
  unlink(tape.c_str());
}
BENCHMARK(BM_StartToFirstKeyPoll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The viewer on a small picture (320x200, 256 colours) to its first key poll, and giflib's gif2rgb
// decoding the same file, side by side.
constexpr const char* kSmallPicture = "sgz36.exe";

void BM_ViewerSmallPictureToFirstKeyPoll(benchmark::State& state) {
  const std::string tape = tape_file("Esc quit\n");
  for (auto _ : state) {
    const Usage u =
        run_pc({"--display=none", "--clock=virtual", "--keys=" + tape, "pixo", kSmallPicture}, BH_DISK_DIR);
    if (u.exit_code < 0) state.SkipWithError("the viewer did not run");
  }
  unlink(tape.c_str());
}
BENCHMARK(BM_ViewerSmallPictureToFirstKeyPoll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Gif2rgbSmallPicture(benchmark::State& state) {
  const std::string picture = std::string(BH_DISK_DIR) + "/" + kSmallPicture;
  for (auto _ : state) {
    const Usage u = run("/usr/bin/gif2rgb", {"-1", "-o", "/dev/null", picture});
    if (u.exit_code != 0) state.SkipWithError("gif2rgb (giflib-tools) did not run");
  }
}
BENCHMARK(BM_Gif2rgbSmallPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU time so far of a process, its threads and its descendants, from the scheduler's counts.
double tree_cpu_seconds(pid_t pid) {
  double seconds = 0;
  std::error_code ec;
  const std::string base = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(base, ec)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double ns = 0;
    if (schedstat >> ns) seconds += ns / 1e9;
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) seconds += tree_cpu_seconds(child);
  }
  return seconds;
}

// The times so far that the threads of a process and its descendants went to sleep of their own
// accord (voluntary context switches): each is a wake-up to come, or one that came.
double tree_wakeups(pid_t pid) {
  double count = 0;
  std::error_code ec;
  const std::string base = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(base, ec)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) count += std::atof(line.c_str() + 24);
    }
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) count += tree_wakeups(child);
  }
  return count;
}

// A program waiting for a key in real time under one front end: the host CPU of the launcher and
// the program, as a share of one core, and its wake-ups a second, over ten seconds after start-up.
// Target: under 0.5%, and no wake-up at all while nothing blinks (the BIOS tick is counted from
// the time that passed; a blinking cell wakes the front end at each half period, 3.75 a second).
// `picture`: "blink" is a text screen with a blinking line and the cursor, "" a still 16-colour
// graphics picture. The terminal runs in a pseudo-terminal; the window needs a display
// (xvfb-run -a).
void BM_WaitingForAKeyCpu(benchmark::State& state, const char* display, const char* picture) {
  constexpr double kSettleSeconds = 2, kMeasureSeconds = 10;
  const std::string kind = display;
  if (kind == "sdl" && std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display (run under xvfb-run -a)");
    return;
  }
  const std::string pc = std::string(BH_BIN_DIR) + "/pc";
  std::vector<std::string> args = {"--display=" + kind, "--clock=real", "--timeout=15"};
  if (kind == "none") {
    // Headless with nothing to come would be ended as stuck; a key tape still waiting keeps it.
    const std::string tape = std::filesystem::temp_directory_path() / "bh_bench_wait.keys";
    std::ofstream(tape) << "wait:60s\n";
    args.push_back("--keys=" + tape);
  }
  args.emplace_back("frontend_picture");
  if (*picture != '\0') args.emplace_back(picture);
  for (auto _ : state) {
    int master = -1;
    pid_t pid = -1;
    std::thread drain;
    if (kind == "tty") {
      winsize size{30, 100, 0, 0};
      pid = forkpty(&master, nullptr, nullptr, &size);
      if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        std::vector<char*> argv = argv_of(pc, args);
        execv(pc.c_str(), argv.data());
        _exit(127);
      }
      // The terminal's side reads everything, as a terminal would.
      drain = std::thread([master] {
        char buffer[4096];
        while (read(master, buffer, sizeof buffer) > 0) {
        }
      });
    } else {
      std::vector<char*> argv = argv_of(pc, args);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      if (posix_spawn(&pid, pc.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
      posix_spawn_file_actions_destroy(&actions);
    }
    if (pid < 0) {
      state.SkipWithError("cannot start pc");
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const double before = tree_cpu_seconds(pid), wakeups_before = tree_wakeups(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
    const double after = tree_cpu_seconds(pid), wakeups_after = tree_wakeups(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    if (master >= 0) close(master);
    if (drain.joinable()) drain.join();
    state.counters["cpu_percent_of_core"] = (after - before) / kMeasureSeconds * 100.0;
    state.counters["wakeups_per_s"] = (wakeups_after - wakeups_before) / kMeasureSeconds;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 124) state.SkipWithError("the program did not wait");
  }
}
BENCHMARK_CAPTURE(BM_WaitingForAKeyCpu, none_text_blink, "none", "blink")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WaitingForAKeyCpu, none_graphics, "none", "")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WaitingForAKeyCpu, tty_text_blink, "tty", "blink")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WaitingForAKeyCpu, tty_graphics, "tty", "")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WaitingForAKeyCpu, sdl_text_blink, "sdl", "blink")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WaitingForAKeyCpu, sdl_graphics, "sdl", "")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A tape that waits a million seconds of machine time, then quits, beside one that quits at once:
// virtual time jumps over the timer ticks only the BIOS counts, so the wait costs milliseconds of
// host CPU beyond the start-up. The label says when it does not (every tick delivered one by one).
void BM_TapeWaitOfAMillionSeconds(benchmark::State& state) {
  const std::string waiting = tape_file("wait:1000000s quit\n");
  const std::string at_once = tape_file("quit\n");
  double wait_cpu = 0, start_cpu = 0;
  for (auto _ : state) {
    const Usage u = run_pc({"--display=none", "--clock=virtual", "--keys=" + waiting, "demo"});
    const Usage s = run_pc({"--display=none", "--clock=virtual", "--keys=" + at_once, "demo"});
    if (u.exit_code != 130 || s.exit_code != 130) state.SkipWithError("the demo did not run");
    wait_cpu += u.cpu_seconds;
    start_cpu += s.cpu_seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = wait_cpu / n * 1000;
  state.counters["quit_at_once_cpu_ms"] = start_cpu / n * 1000;
  if ((wait_cpu - start_cpu) / n > 0.1)
    state.SetLabel("the wait costs over 100 ms: ticks are not jumped over");
  unlink(waiting.c_str());
  unlink(at_once.c_str());
}
BENCHMARK(BM_TapeWaitOfAMillionSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

// A short run with a key tape beside the same run without one (ended as stuck after a second of
// machine time): peak memory, page faults and host CPU of each. A tape of a few bytes costs its
// own size; the label says when it costs more than a megabyte.
void BM_KeyTapeCost(benchmark::State& state) {
  const std::string tape = tape_file("idle quit\n");
  Usage with{}, without{};
  double with_cpu = 0, without_cpu = 0;
  for (auto _ : state) {
    with = run_pc({"--display=none", "--clock=virtual", "--keys=" + tape, "demo"});
    without = run_pc({"--display=none", "--clock=virtual", "demo"});
    if (with.exit_code != 130 || without.exit_code != 124) state.SkipWithError("the demo did not run");
    with_cpu += with.cpu_seconds;
    without_cpu += without.cpu_seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["peak_mb"] = with.peak_mb;
  state.counters["no_tape_peak_mb"] = without.peak_mb;
  state.counters["page_faults"] = with.page_faults;
  state.counters["no_tape_page_faults"] = without.page_faults;
  state.counters["cpu_ms"] = with_cpu / n * 1000;
  state.counters["no_tape_cpu_ms"] = without_cpu / n * 1000;
  if (with.peak_mb - without.peak_mb > 1.0) state.SetLabel("the tape costs over 1 MB of peak memory");
  unlink(tape.c_str());
}
BENCHMARK(BM_KeyTapeCost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

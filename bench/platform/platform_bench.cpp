// SPDX-License-Identifier: MIT
// Whole-launcher figures: start-up to the first keyboard poll, and the host CPU a program costs
// while it waits for a key in real time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Usage {
  double cpu_seconds = 0;
  int exit_code = -1;
};

Usage run_pc(const std::vector<std::string>& args) {
  const std::string pc = std::string(BH_BIN_DIR) + "/pc";
  std::vector<char*> argv{const_cast<char*>(pc.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Usage usage;
  if (posix_spawn(&pid, pc.c_str(), &actions, nullptr, argv.data(), environ) != 0) return usage;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  usage.cpu_seconds =
      ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  usage.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return usage;
}

std::string tape_file(const char* text) {
  char name[] = "/tmp/bh-bench-tapeXXXXXX";
  const int fd = mkstemp(name);
  (void)!write(fd, text, std::char_traits<char>::length(text));
  close(fd);
  return name;
}

// Machine creation, the program's start and its first keyboard poll (the tape's first key waits
// for it), then quit.
void BM_StartToFirstKeyPoll(benchmark::State& state) {
  const std::string tape = tape_file("x quit\n");
  for (auto _ : state) {
    const Usage u = run_pc({"--display=none", "--clock=virtual", "--keys=" + tape, "demo"});
    if (u.exit_code != 130) state.SkipWithError("the demo did not run");
  }
  unlink(tape.c_str());
}
BENCHMARK(BM_StartToFirstKeyPoll)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program waiting 10 s of real time for a key: host CPU as a share of one core (target < 1%).
void BM_WaitingForAKeyCpu(benchmark::State& state) {
  for (auto _ : state) {
    const Usage u = run_pc({"--display=none", "--clock=real", "--timeout=10", "demo"});
    if (u.exit_code != 124) state.SkipWithError("the demo did not wait");
    state.counters["cpu_percent_of_core"] = u.cpu_seconds / 10.0 * 100.0;
  }
}
BENCHMARK(BM_WaitingForAKeyCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A tape that waits a million seconds of machine time, then quits: virtual time jumps over the
// timer ticks only the BIOS counts, so this costs milliseconds of host CPU.
void BM_TapeWaitOfAMillionSeconds(benchmark::State& state) {
  const std::string tape = tape_file("wait:1000000s quit\n");
  for (auto _ : state) {
    const Usage u = run_pc({"--display=none", "--clock=virtual", "--keys=" + tape, "demo"});
    if (u.exit_code != 130) state.SkipWithError("the demo did not run");
    state.counters["cpu_ms"] = u.cpu_seconds * 1000;
  }
  unlink(tape.c_str());
}
BENCHMARK(BM_TapeWaitOfAMillionSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

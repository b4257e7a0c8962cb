// SPDX-License-Identifier: MIT
// Runs a program to its end as a process of its own and measures it: the wall time and the host
// CPU and the peak memory it used, for the benchmarks of the launcher's front ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bh_bench {

struct HostRun {
  double cpu_seconds = 0, wall_seconds = 0;
  double peak_mb = 0;  // peak resident memory of the process
  double sleeps = 0;   // voluntary context switches: the times its threads slept
  bool started = false;
};

// words[0] is the program's path, the rest its arguments.
inline HostRun run_measured(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  HostRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  run.started = true;
  run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                    static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  run.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  run.sleeps = static_cast<double>(ru.ru_nvcsw);
  return run;
}

// Runs a program to its end with standard input and output on /dev/null, in `folder` when one is
// given; its exit code, or -1 when it could not start or did not exit.
inline int run_quietly(std::vector<std::string> words, const std::string& folder = "") {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The peak resident memory of a process of its own, in MB, read from the kernel (VmHWM) as it
// exits, through ptrace's exit stop. The rusage of a spawned child is no measure of it: the
// child's peak counts the memory of the process it was forked or spawned from until it executed
// the program (the benchmark's own). Standard streams on /dev/null, in `folder`; -1 on failure.
inline double peak_memory_mb(std::vector<std::string> words, const std::string& folder,
                             int* exit_code = nullptr) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at its exec
  if (!WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
  double peak_kb = -1;
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  for (;;) {
    if (waitpid(pid, &status, 0) < 0) return -1;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    int signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(proc, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peak_kb = std::atof(line.c_str() + 6);
      }
    } else if (WSTOPSIG(status) != SIGTRAP) {
      signal = WSTOPSIG(status);  // the program's own signals go on to it
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal)));
  }
  if (exit_code != nullptr) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return peak_kb < 0 ? -1 : peak_kb / 1024.0;
}

// The CPU time so far of the X server of $DISPLAY (Xvfb, Xorg, Xvnc: the process whose arguments
// name the display), from the scheduler's counts of its threads; 0 when it is not to be found.
inline double x_server_cpu_seconds() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string first, word;
    if (!std::getline(cmdline, first, '\0') || first.find('X') == std::string::npos) continue;
    bool names_display = false;
    while (std::getline(cmdline, word, '\0')) names_display = names_display || word == display;
    if (!names_display) continue;
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator(entry.path() / "task", ec)) {
      std::ifstream schedstat(task.path() / "schedstat");
      double ns = 0;
      if (schedstat >> ns) seconds += ns / 1e9;
    }
    return seconds;
  }
  return 0;
}

}  // namespace bh_bench

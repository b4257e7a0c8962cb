// SPDX-License-Identifier: MIT
// Waiting for an event in tests: a condition looked at until it holds, with a generous limit, never a
// fixed time. One place for it, in C++ and for the shell scripts the window and terminal tests run.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

namespace bh_test {

// Looks at `ready` until it holds or `seconds` of host time have passed; true when it held.
template <typename Ready>
bool wait_for(Ready ready, int seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between two looks
  }
}

// Sleeps until `guard_ms` after the last change of `path` by its own time stamp (the moment a
// cache trusts what it read of it), not for a guessed time. False when `path` cannot be read.
inline bool sleep_until_changed_ago(const std::string& path, long guard_ms) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  timespec until = st.st_ctim;
  until.tv_nsec += guard_ms * 1'000'000;
  until.tv_sec += until.tv_nsec / 1'000'000'000;
  until.tv_nsec %= 1'000'000'000;
  while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
  return true;
}

// The same for shell scripts: `wait_for SECONDS COMMAND...` runs COMMAND until it succeeds, at most
// SECONDS long; it fails when the time is up. Put in front of a script's own lines (a script of the
// tree sources tests/support/wait_for.sh, the same function).
inline constexpr const char* kShellWaitFor =
    "wait_for() { s=$1; shift; end=$(( $(date +%s) + s )); "
    "until \"$@\"; do [ $(date +%s) -ge $end ] && return 1; sleep 0.02; done; }\n";

}  // namespace bh_test

// SPDX-License-Identifier: MIT
// A process that dies of a fault says which program ran and which signal ended it, then dies of
// that signal as it would have.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/machine/fatal_signals.h"

namespace pc {
namespace {

struct Death {
  std::string err;
  int signal = 0;
};

// Runs `fault` in a child with the report installed and `program` running.
Death die_in_child(const char* program, void (*fault)()) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    install_fatal_signal_report();
    set_running_program_name(program);
    fault();
    _exit(0);
  }
  close(pipe_fds[1]);
  Death death;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) death.err.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFSIGNALED(status)) death.signal = WTERMSIG(status);
  return death;
}

volatile int* volatile nowhere = nullptr;

void stray_access() {
  *nowhere = 1;
}

void failed_assertion() {
  abort();
}

void division_fault() {
  raise(SIGFPE);
}

TEST(FatalSignals, TheProgramAndTheSignalAreNamedAndTheSignalStillEndsIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reports faults its own way";
#endif
  struct Case {
    const char* program;
    void (*fault)();
    int signal;
    const char* line;
  };
  const Case cases[] = {
      {"PIXO.EXE", stray_access, SIGSEGV, "pc: PIXO.EXE ended by signal 11 (SIGSEGV)\n"},
      {"ANIMPLAY.EXE", failed_assertion, SIGABRT, "pc: ANIMPLAY.EXE ended by signal 6 (SIGABRT)\n"},
      {"", division_fault, SIGFPE, "pc: the machine ended by signal 8 (SIGFPE)\n"},
  };
  for (const Case& c : cases) {
    const Death death = die_in_child(c.program, c.fault);
    EXPECT_EQ(death.err, c.line);
    EXPECT_EQ(death.signal, c.signal);
  }
}

}  // namespace
}  // namespace pc

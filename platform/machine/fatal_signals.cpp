// SPDX-License-Identifier: MIT
#include "platform/machine/fatal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

char running_name[64] = {};
struct sigaction previous[NSIG] = {};
bool g_installed = false;

// Appends text to the line being built; the handler may use nothing that allocates or locks.
void append(char* line, std::size_t& used, std::size_t size, const char* text) {
  while (*text && used + 1 < size) line[used++] = *text++;
}

void append_number(char* line, std::size_t& used, std::size_t size, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  while (n > 0 && used + 1 < size) line[used++] = digits[--n];
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
  char line[160];
  std::size_t used = 0;
  append(line, used, sizeof line, "pc: ");
  append(line, used, sizeof line, running_name[0] ? running_name : "the machine");
  append(line, used, sizeof line, " ended by signal ");
  append_number(line, used, sizeof line, signal);
  append(line, used, sizeof line, " (");
  append(line, used, sizeof line, signal_name(signal));
  append(line, used, sizeof line, ")\n");
  ssize_t ignored = write(STDERR_FILENO, line, used);
  (void)ignored;
  // The handler that was there before takes over: a fault the kernel raised comes again when this
  // returns, any other signal is raised again.
  sigaction(signal, &previous[signal], nullptr);
  const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
  const bool from_kernel = fault && info != nullptr && info->si_code > 0;
  if (!from_kernel) raise(signal);
}

}  // namespace

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    case SIGTRAP:
      return "SIGTRAP";
    case SIGKILL:
      return "SIGKILL";
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    case SIGPIPE:
      return "SIGPIPE";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "";
  }
}

void set_running_program_name(std::string_view name) {
  const std::size_t n = std::min(name.size(), sizeof running_name - 1);
  char copy[sizeof running_name] = {};
  std::memcpy(copy, name.data(), n);
  std::memcpy(running_name, copy, sizeof running_name);
}

void install_fatal_signal_report() {
  if (g_installed) return;
  g_installed = true;
  for (const int signal : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &previous[signal]);
  }
}

}  // namespace pc

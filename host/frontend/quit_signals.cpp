// SPDX-License-Identifier: MIT
#include "host/frontend/quit_signals.h"

#include <signal.h>

#include <atomic>

#include "platform/host.h"

namespace pc {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[NSIG] = {};
std::atomic<bool> g_quitting{false};

// Only atomics and a futex wake happen here (the machine's quit request), both safe in a handler.
void on_quit_signal(int signal) {
  if (g_quitting.exchange(true)) {
    sigaction(signal, &g_previous[signal], nullptr);
    raise(signal);
    return;
  }
  host::request_quit(128 + signal);
}

}  // namespace

void install_quit_signals() {
  g_quitting.store(false);
  for (int signal : kQuitSignals) {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, &g_previous[signal]);
  }
}

void restore_quit_signals() {
  for (int signal : kQuitSignals) sigaction(signal, &g_previous[signal], nullptr);
}

}  // namespace pc

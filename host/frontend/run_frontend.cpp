// SPDX-License-Identifier: MIT
#include <atomic>
#include <chrono>
#include <thread>

#include "host/frontend/frontend.h"
#include "host/frontend/quit_signals.h"
#include "platform/host.h"

namespace pc {
namespace {

std::atomic<bool> g_frontend_ready{false};

// The window takes a moment to open; a program started before it would be neither seen nor heard
// at first. A front end that never gets ready still lets the program run after a while.
void wait_for_frontend(DisplayKind display) {
  if (display != DisplayKind::sdl) return;
  for (int i = 0; i < 600 && !g_frontend_ready.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

DisplayKind automatic_display() {
  return sdl_display_available() ? DisplayKind::sdl : DisplayKind::tty;
}

void frontend_ready() {
  g_frontend_ready.store(true);
}

// Nothing to show (a front end that could not start): wait for the program's end.
void run_none_frontend(const std::atomic<bool>& finished) {
  finished.wait(false);
}

int run_with_frontend(DisplayKind display, const ProgramRun& program) {
  std::atomic<bool> finished{false};
  int code = 0;
  // The terminal front end has its own handlers: they give the terminal back first.
  const bool own_signals = display != DisplayKind::tty;
  if (own_signals) install_quit_signals();
  if (display != DisplayKind::sdl && display != DisplayKind::tty) {
    // Headless: nothing to show, so the machine runs alone on this thread.
    code = program();
    restore_quit_signals();
    return code;
  }
  std::thread runner([&] {
    wait_for_frontend(display);
    code = program();
    finished.store(true);
    finished.notify_all();
    host::wake_frame_waiters();  // a front end asleep until the picture moves sees the end now
  });
  switch (display) {
    case DisplayKind::sdl:
      run_sdl_frontend(finished);
      break;
    default:
      run_tty_frontend(finished);
      break;
  }
  // A front end that returned early (window closed) has asked the machine to quit.
  runner.join();
  if (own_signals) restore_quit_signals();
  return code;
}

}  // namespace pc

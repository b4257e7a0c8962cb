// SPDX-License-Identifier: MIT
#include "host/frontend/tty_terminal.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace pc {
namespace {

// Everything the signal handlers touch: plain data set up before they are installed.
struct TerminalGlobals {
  bool open = false;
  int in_fd = -1, out_fd = -1;
  termios saved{};
  volatile sig_atomic_t raw = 0;  // the terminal is in our raw mode now
  int wake[2] = {-1, -1};
  std::atomic<unsigned> events{0};
  std::atomic<int> terminate_signal{0};
  // The restore sequence for the crash handler, kept ready (no allocation in a handler).
  char restore[96] = {};
  std::atomic<size_t> restore_length{0};
  struct sigaction previous[NSIG] = {};
};

TerminalGlobals g_terminal;

constexpr int kEventSignals[] = {SIGWINCH, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

void write_raw(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        usleep(1000);
        continue;
      }
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// Sets the terminal's modes even from the background: a shell that has already taken the
// terminal back (its job stopped) would otherwise stop us with SIGTTOU halfway.
void set_modes(const termios& modes) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previous);
  tcsetattr(g_terminal.in_fd, TCSADRAIN, &modes);
  sigaction(SIGTTOU, &previous, nullptr);
}

// Async-signal-safe: the terminal's own modes and the ready restore sequence.
void give_back_terminal() {
  if (!g_terminal.raw) return;
  write_raw(g_terminal.out_fd, g_terminal.restore, g_terminal.restore_length.load());
  set_modes(g_terminal.saved);
  g_terminal.raw = 0;
}

void enter_raw_mode() {
  termios raw = g_terminal.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // ISIG stays for Ctrl+Z; Ctrl+C and Ctrl+\ are keys of the program.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  set_modes(raw);
  g_terminal.raw = 1;
}

void wake_up() {
  const char byte = 1;
  const int saved_errno = errno;
  (void)!::write(g_terminal.wake[1], &byte, 1);
  errno = saved_errno;
}

void install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, previous);
}

void on_event_signal(int signal);

// Ctrl+Z: the terminal is given back at once, in the handler, before the shell takes it; then the
// stop signal is sent again with its default action, which stops us when the handler returns.
void on_stop_signal(int) {
  give_back_terminal();
  install(SIGTSTP, SIG_DFL, 0, nullptr);
  raise(SIGTSTP);
}

void on_event_signal(int signal) {
  switch (signal) {
    case SIGWINCH:
      g_terminal.events.fetch_or(TtyTerminal::kResized);
      break;
    case SIGCONT:
      install(SIGTSTP, on_stop_signal, SA_RESTART, nullptr);
      g_terminal.events.fetch_or(TtyTerminal::kResumed);
      break;
    default:
      g_terminal.terminate_signal.store(signal);
      g_terminal.events.fetch_or(TtyTerminal::kTerminate);
      break;
  }
  wake_up();
}

void on_crash_signal(int signal) {
  give_back_terminal();
  sigaction(signal, &g_terminal.previous[signal], nullptr);
  raise(signal);
}

void append_number(std::string& out, int value) {
  out += std::to_string(value);
}

}  // namespace

std::string tty_restore_sequence(int last_row) {
  // CAN, colours, cursor shown and of the terminal's own shape, cursor and keypad keys normal.
  std::string out = "\x18\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1l\x1b>\x1b[";
  append_number(out, last_row + 1);
  out += ";1H\r\n";
  return out;
}

bool TtyTerminal::open(int in_fd, int out_fd) {
  if (g_terminal.open || !isatty(in_fd) || tcgetattr(in_fd, &g_terminal.saved) != 0) return false;
  if (pipe2(g_terminal.wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  g_terminal.in_fd = in_fd;
  g_terminal.out_fd = out_fd;
  g_terminal.events.store(0);
  g_terminal.terminate_signal.store(0);
  g_terminal.open = true;
  set_last_row(0);
  for (int signal : kEventSignals) install(signal, on_event_signal, SA_RESTART, &g_terminal.previous[signal]);
  install(SIGTSTP, on_stop_signal, SA_RESTART, &g_terminal.previous[SIGTSTP]);
  for (int signal : kCrashSignals) install(signal, on_crash_signal, SA_NODEFER, &g_terminal.previous[signal]);
  enter_raw_mode();
  return true;
}

void TtyTerminal::close() {
  if (!g_terminal.open) return;
  give_back_terminal();
  for (int signal : kEventSignals) sigaction(signal, &g_terminal.previous[signal], nullptr);
  sigaction(SIGTSTP, &g_terminal.previous[SIGTSTP], nullptr);
  for (int signal : kCrashSignals) sigaction(signal, &g_terminal.previous[signal], nullptr);
  ::close(g_terminal.wake[0]);
  ::close(g_terminal.wake[1]);
  g_terminal.wake[0] = g_terminal.wake[1] = -1;
  g_terminal.open = false;
}

int TtyTerminal::wake_fd() const {
  return g_terminal.wake[0];
}

unsigned TtyTerminal::take_events() {
  char drain[64];
  while (::read(g_terminal.wake[0], drain, sizeof drain) > 0) {
  }
  return g_terminal.events.exchange(0);
}

int TtyTerminal::terminate_signal() const {
  return g_terminal.terminate_signal.load();
}

void TtyTerminal::resume() {
  if (!g_terminal.raw) enter_raw_mode();
}

void TtyTerminal::die_by(int signal) {
  close();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void TtyTerminal::set_last_row(int row) {
  const std::string sequence = tty_restore_sequence(row);
  const size_t length = std::min(sequence.size(), sizeof g_terminal.restore);
  g_terminal.restore_length.store(0);
  std::memcpy(g_terminal.restore, sequence.data(), length);
  g_terminal.restore_length.store(length);
}

void TtyTerminal::size(int& columns, int& rows) const {
  winsize ws{};
  if (ioctl(g_terminal.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = 80;
    rows = 25;
  }
}

void TtyTerminal::write(std::string_view bytes) const {
  write_raw(g_terminal.out_fd, bytes.data(), bytes.size());
}

}  // namespace pc

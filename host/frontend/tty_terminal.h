// SPDX-License-Identifier: MIT
// The terminal the front end draws on: raw mode while it runs, and the terminal's own modes back on
// every way out: the end, Ctrl+Z (until fg), SIGINT/SIGTERM/SIGHUP, and a crash signal.
#pragma once

#include <string>
#include <string_view>

namespace pc {

class TtyTerminal {
 public:
  // What the signals asked for since the last take_events.
  enum Event : unsigned { kResized = 1, kResumed = 2, kTerminate = 4 };

  TtyTerminal() = default;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;
  ~TtyTerminal() { close(); }

  // Saves the terminal's modes, enters raw mode and installs the signal handlers. False when
  // `in_fd` is not a terminal. One terminal may be open at a time.
  bool open(int in_fd, int out_fd);
  // Gives the terminal back: colours reset, cursor shown, below `last_row` of what was drawn.
  void close();

  // Readable whenever a signal for the front end arrived.
  int wake_fd() const;
  unsigned take_events();
  // The signal behind kTerminate.
  int terminate_signal() const;

  // After a stop (Ctrl+Z gave the terminal back in its handler) and fg: raw mode again.
  void resume();
  // Gives the terminal back and ends the process by `signal` as if no handler had been there.
  [[noreturn]] void die_by(int signal);

  void set_last_row(int row);
  void size(int& columns, int& rows) const;
  void write(std::string_view bytes) const;
};

// The sequence that puts a terminal's own state back after the front end, the cursor on a fresh
// line below row `last_row` (0-based). It begins with CAN, which ends any escape sequence left
// half-written by an interrupted frame.
std::string tty_restore_sequence(int last_row);

}  // namespace pc

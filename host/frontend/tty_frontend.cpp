// SPDX-License-Identifier: MIT
// The terminal front end: draws the shared screen in the terminal and types its keys into the
// machine. It draws in the terminal's normal screen (not the alternate one), so the program's last
// text screen stays there after the end.
#include <fcntl.h>
#include <poll.h>
#include <termkey.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/frontend/change_watch.h"
#include "host/frontend/frontend.h"
#include "host/frontend/tty_compose.h"
#include "host/frontend/tty_input_filter.h"
#include "host/frontend/tty_keys.h"
#include "host/frontend/tty_terminal.h"
#include "platform/host.h"

namespace pc {
namespace {

constexpr int kBusyFrameMs = 16;  // while the picture changes
// The longest sleep while still on the virtual clock: the program wakes the front end when it
// passes a safe point, but in virtual time a long computation passes none until it waits, and its
// drawing should still be seen as it goes. On the real clock the sleep lasts until something
// comes (a tick's safe point at the latest while the program computes).
constexpr int kStillFrameMs = 250;
constexpr int kNoTimeout = -1;
constexpr int kStillAfterFrames = 30;  // frames without a change before it counts as still

// The change watch's way into poll: a byte a wake, read and dropped by the loop.
struct WakePipe {
  int fds[2] = {-1, -1};
  WakePipe() {
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fds[0] = fds[1] = -1;
  }
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  ~WakePipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int operator[](int end) const { return fds[end]; }
};
constexpr int kQuitGraceMs = 1500;  // a terminating signal waits this long for the program

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The last row of the frame that shows anything, for the cursor after the end.
int last_drawn_row(const TtyFrame& frame) {
  for (int row = frame.height - 1; row >= 0; --row) {
    for (int col = 0; col < frame.width; ++col) {
      if (!(frame.at(col, row) == TtyCell{})) return row;
    }
  }
  return 0;
}

class TtyView {
 public:
  TtyView(TtyTerminal& terminal, TtyColourDepth depth) : terminal_(terminal), painter_(depth) {}

  void resized() {
    terminal_.size(columns_, rows_);
    painter_.invalidate();
    drawn_ = false;
  }

  // Draws what changed since the last draw, when the picture's change counter moved (the terminal
  // blinks its own cursor); true when anything was written.
  bool draw() {
    const uint64_t changes = host::frame_changes(host::Blink::cells);
    if (drawn_ && changes == changes_) return false;
    changes_ = changes;
    drawn_ = true;
    frame_.reset(columns_, rows_);
    if (host::frame_is_text()) {
      host::read_text_screen(screen_);
      compose_text_screen(screen_, frame_);
    } else {
      host::render_frame(picture_);
      compose_picture(picture_, frame_);
    }
    out_.clear();
    painter_.paint(frame_, out_);
    if (out_.empty()) return false;
    terminal_.write(out_);
    terminal_.set_last_row(last_drawn_row(frame_));
    return true;
  }

 private:
  TtyTerminal& terminal_;
  TtyPainter painter_;
  TtyFrame frame_;
  TextScreen screen_;
  Picture picture_;
  std::string out_;
  int columns_ = 80, rows_ = 25;
  uint64_t changes_ = 0;
  bool drawn_ = false;
};

void deliver(const TtyInput& input, TtyTerminal& terminal) {
  switch (input.kind) {
    case TtyInput::Kind::key:
      // A full buffer beeps, as the PC's keyboard handler did.
      if (!host::push_key(input.word)) terminal.write("\a");
      break;
    case TtyInput::Kind::brk:
      host::press_break();
      break;
    case TtyInput::Kind::quit:
      host::request_quit(130);
      break;
    case TtyInput::Kind::none:
      break;
  }
}

// Reads what termkey has decoded; true when a key is still incomplete (a lone Esc, so far).
bool read_keys(TermKey* tk, TtyTerminal& terminal, bool force) {
  TermKeyKey key{};
  for (;;) {
    const TermKeyResult result = force ? termkey_getkey_force(tk, &key) : termkey_getkey(tk, &key);
    if (result == TERMKEY_RES_KEY) {
      deliver(tty_input_for_key(key), terminal);
      continue;
    }
    return result == TERMKEY_RES_AGAIN;
  }
}

// Hands filtered bytes to termkey, taking its keys whenever its buffer is full; true when a key
// is still incomplete.
bool feed_keys(TermKey* tk, TtyTerminal& terminal, std::string_view bytes, bool force) {
  bool pending = false;
  while (!bytes.empty()) {
    const std::size_t taken = termkey_push_bytes(tk, bytes.data(), bytes.size());
    if (taken == static_cast<std::size_t>(-1)) return false;
    bytes.remove_prefix(taken);
    pending = read_keys(tk, terminal, force || (taken == 0));
  }
  return pending || read_keys(tk, terminal, force);
}

// Reads what the terminal sent into termkey through the filter; false at its end (or an error).
bool read_terminal(int fd, TermKey* tk, TtyTerminal& terminal, TtyInputFilter& filter, bool& key_pending) {
  char bytes[256];
  const ssize_t n = read(fd, bytes, sizeof bytes);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
  const std::string passed =
      filter_tty_input(filter, std::string_view(bytes, n > 0 ? static_cast<std::size_t>(n) : 0));
  key_pending = feed_keys(tk, terminal, passed, false) || tty_input_held(filter);
  return true;
}

// The terminal to draw on: standard input and output when both are one, else the controlling
// terminal (so `pc ... | tee log` and `pc ... > out.txt` still show the machine). -1 when there is
// none. The descriptor of the controlling terminal is opened once and kept.
int terminal_fd(int& out_fd) {
  if (isatty(0) && isatty(1)) {
    out_fd = 1;
    return 0;
  }
  static const int controlling = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  out_fd = controlling;
  return controlling;
}

// Scrolls what the terminal showed into its history rather than painting over it.
void scroll_into_history(TtyTerminal& terminal) {
  int columns = 0, rows = 0;
  terminal.size(columns, rows);
  terminal.write("\x1b[999;1H" + std::string(static_cast<size_t>(rows), '\n'));
}

void drain(int fd) {
  char drained[64];
  while (read(fd, drained, sizeof drained) > 0) {
  }
}

// The terminal's bell for the speaker's beeps since the last look.
void sound_new_beeps(TtyTerminal& terminal, uint32_t& beeps_heard) {
  const uint32_t beeps = host::beeps();
  if (beeps == beeps_heard) return;
  terminal.write("\a");
  beeps_heard = beeps;
}

// A signal that ends the session: the first asks the programs to end (children too); a second
// one, or a program that does not end in time, ends this process at once.
struct Quitting {
  int64_t deadline = 0;  // 0: no end asked for
  int signal = 0;
};

// The terminal's signals since the last look: resumed, resized, asked to end.
void take_terminal_events(TtyTerminal& terminal, TtyView& view, TermKey* tk, Quitting& quitting,
                          int64_t now) {
  const unsigned events = terminal.take_events();
  if ((events & TtyTerminal::kResumed) != 0) terminal.resume();
  if ((events & (TtyTerminal::kResized | TtyTerminal::kResumed)) != 0) view.resized();
  if ((events & TtyTerminal::kTerminate) == 0) return;
  quitting.signal = terminal.terminate_signal();
  if (quitting.deadline != 0) {
    termkey_destroy(tk);
    terminal.die_by(quitting.signal);
  }
  host::request_quit(128 + quitting.signal);
  quitting.deadline = now + kQuitGraceMs;
}

}  // namespace

bool tty_available() {
  const char* term = std::getenv("TERM");
  int out_fd = -1;
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 && terminal_fd(out_fd) >= 0;
}

void run_tty_frontend(const std::atomic<bool>& finished) {
  TtyTerminal terminal;
  int out_fd = -1;
  const int in_fd = terminal_fd(out_fd);
  if (in_fd < 0 || !terminal.open(in_fd, out_fd)) {
    run_none_frontend(finished);
    return;
  }
  TermKey* tk = termkey_new(in_fd, kTtyTermkeyFlags);
  if (tk == nullptr) {
    terminal.close();
    run_none_frontend(finished);
    return;
  }
  configure_termkey(tk);

  TtyView view(terminal, tty_colour_depth(std::getenv("COLORTERM")));
  view.resized();
  scroll_into_history(terminal);

  uint32_t beeps_heard = 0;  // the machine started with the front end: every beep is its to sound
  int still_frames = 0;
  // While the picture is still, the loop sleeps in poll until the watch says the program moved it.
  const WakePipe woken;
  ChangeWatch watch([out = woken[1]] {
    const char byte = 1;
    if (out >= 0 && write(out, &byte, 1) < 0) {
      // Full: a wake is waiting to be read already.
    }
  });
  bool key_pending = false;
  TtyInputFilter filter;
  uint64_t drawn_changes = ~uint64_t{0};
  bool input_open = true;
  Quitting quitting;
  for (;;) {
    const uint32_t wake_count = host::frame_wake_count();  // before the look at `finished`
    const bool done = finished.load();
    const int64_t now = now_ms();
    const uint64_t seen = host::frame_changes(host::Blink::cells);  // at most what is drawn now
    // The blink alone (the low half of the count) is no sign that the picture is moving.
    const bool moving = view.draw() && (seen >> 32) != (drawn_changes >> 32);
    drawn_changes = seen;
    still_frames = moving ? 0 : std::min(still_frames + 1, kStillAfterFrames);
    sound_new_beeps(terminal, beeps_heard);
    if (done) break;
    if (quitting.deadline != 0 && now >= quitting.deadline) {
      termkey_destroy(tk);
      terminal.die_by(quitting.signal);
    }

    int timeout = kBusyFrameMs;
    if (still_frames >= kStillAfterFrames && woken[0] >= 0) {
      watch.arm(seen, beeps_heard, wake_count);
      timeout = host::clock_is_virtual() ? kStillFrameMs : kNoTimeout;
    }
    const auto at_most = [&timeout](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
    if (const int blink = host::next_blink_ms(host::Blink::cells); blink >= 0) at_most(blink);
    if (key_pending) at_most(termkey_get_waittime(tk));
    if (quitting.deadline != 0) at_most(static_cast<int>(quitting.deadline - now));
    pollfd fds[3] = {
        {input_open ? in_fd : -1, POLLIN, 0}, {terminal.wake_fd(), POLLIN, 0}, {woken[0], POLLIN, 0}};
    const int ready = poll(fds, 3, timeout < 0 ? kNoTimeout : std::max(timeout, 1));
    if (ready > 0 && (fds[2].revents & POLLIN) != 0) drain(woken[0]);
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) take_terminal_events(terminal, view, tk, quitting, now);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      if ((fds[0].revents & POLLIN) == 0 || !read_terminal(in_fd, tk, terminal, filter, key_pending)) {
        // The terminal went away: nobody can type any more.
        input_open = false;
        host::request_quit(129);
      }
      still_frames = 0;  // what was typed is likely to change the picture soon
    } else if (key_pending && ready == 0) {
      key_pending = feed_keys(tk, terminal, flush_tty_input(filter), true);
    }
  }
  termkey_destroy(tk);
  terminal.close();
}

}  // namespace pc

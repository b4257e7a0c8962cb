// SPDX-License-Identifier: MIT
// The console device: characters to the screen through the BIOS teletype, tabs expanded (and a copy to the
// host's standard output or error for scripts and tests), keys from the BIOS keyboard. Standard input
// and output go to the files the command interpreter redirected them to, when it has.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

void teletype(uint8_t c) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x0E00 | c);
  r.bx = 0x0007;  // page 0; the colour in graphics modes
  int86(0x10, r);
}

uint8_t cursor_column() {
  Registers r;
  r.ax = 0x0300;
  r.bx = 0x0000;  // page 0, where the teletype writes
  int86(0x10, r);
  return r.dl();
}

bool in_text_mode() {
  const uint8_t mode = machine().memory[0x449] & 0x7F;
  return mode <= 3 || mode == 7;
}

// A cell whose character cannot be seen: its foreground is its background.
bool hides_text(uint8_t attribute) {
  return (attribute & 0x0F) == ((attribute >> 4) & 0x07) && (attribute & 0x08) == 0;
}

uint8_t attribute_at_cursor() {
  Registers r;
  r.ax = 0x0800;
  r.bx = static_cast<uint16_t>(machine().memory[0x462] << 8);
  int86(0x10, r);
  return r.ah();
}

// Gives the cell at the cursor the default colours (light grey on black) when its own would hide
// what is written there; other cells keep what the program left.
void make_cursor_cell_legible(uint8_t c) {
  if (!in_text_mode() || !hides_text(attribute_at_cursor())) return;
  Registers r;
  r.ax = static_cast<uint16_t>(0x0900 | c);
  r.bx = static_cast<uint16_t>((machine().memory[0x462] << 8) | 0x07);
  r.cx = 1;
  int86(0x10, r);
}

void screen_char(uint8_t c) {
  if (c >= ' ' && dos_process().legible_console) make_cursor_cell_legible(c);
  teletype(c);
}

// As DOS's console device: a tab moves to the next multiple of 8 columns with blanks.
void console_char(uint8_t c) {
  if (c != '\t') return screen_char(c);
  unsigned column = cursor_column();
  do {
    screen_char(' ');
    ++column;
  } while (column % 8 != 0);
}

void write_all(int fd, const uint8_t* data, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// One byte of redirected standard input; 1Ah (end of file) once the file has ended.
uint8_t redirected_char(int fd) {
  uint8_t c = 0;
  ssize_t n = 0;
  do {
    n = read(fd, &c, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1 ? c : 0x1A;
}

void printer_char(uint8_t c) {
  Registers r;
  r.ax = c;  // AH=00h print character
  r.dx = 0;  // LPT1
  int86(0x17, r);
}

}  // namespace

void console_write(uint16_t handle, const uint8_t* data, std::size_t length) {
  if (handle == kStdaux) return;
  if (handle == kStdprn) {
    for (std::size_t i = 0; i < length; ++i) printer_char(data[i]);
    return;
  }
  if (handle != kStderr && dos_process().output_fd >= 0)
    return write_all(dos_process().output_fd, data, length);
  for (std::size_t i = 0; i < length; ++i) console_char(data[i]);
  if (machine().flags.console_to_stdout) write_all(handle == kStderr ? 2 : 1, data, length);
}

void console_write_legible(std::string_view text) {
  DosProcess& d = dos_process();
  const bool was = d.legible_console;
  d.legible_console = true;
  console_write(kStdout, text);
  d.legible_console = was;
}

void echo_break() {
  DosProcess& d = dos_process();
  if (d.break_echoed) return;
  const int output = d.output_fd;
  d.output_fd = -1;  // ^C goes to the screen, as DOS shows it
  console_write_legible("^C\r\n");
  d.output_fd = output;
  d.break_echoed = true;
}

void break_handled() {
  dos_process().break_echoed = false;
}

// Ctrl+C read from the keyboard: ^C, then int 23h; a handler that returns lets the caller go on.
void console_break() {
  echo_break();
  call_break_handler();
  break_handled();
}

std::optional<std::size_t> console_read_redirected(uint8_t* data, std::size_t length) {
  const int fd = dos_process().input_fd;
  if (fd < 0) return std::nullopt;
  ssize_t n = 0;
  do {
    n = read(fd, data, length);
  } while (n < 0 && errno == EINTR);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool console_input_ended() {
  const int fd = dos_process().input_fd;
  if (fd < 0) return false;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  struct stat st;
  return at >= 0 && fstat(fd, &st) == 0 && at >= st.st_size;
}

void console_write(uint16_t handle, std::string_view text) {
  console_write(handle, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

uint8_t console_read_char(bool echo, bool check_break) {
  if (const int fd = dos_process().input_fd; fd >= 0) {
    const uint8_t c = redirected_char(fd);
    if (echo && c != 0x1A) console_write(kStdout, &c, 1);
    return c;
  }
  ProgramContext& p = current_program();
  if (p.scan_pending) {
    const uint8_t scan = static_cast<uint8_t>(p.scan_pending);
    p.scan_pending = 0;
    return scan;
  }
  Registers r;
  r.ax = 0x0000;  // wait for a key
  int86(0x16, r);
  const uint8_t c = r.al();
  if (c == 3 && check_break) {
    console_break();
    return console_read_char(echo, check_break);
  }
  if (c == 0) {
    p.scan_pending = r.ah();  // an extended key: 0 now, its scan code on the next call
    return 0;
  }
  if (echo) console_write(kStdout, &c, 1);
  return c;
}

// A line of redirected input: up to its LF (CR and LF dropped), or the file's end.
std::string redirected_line(int fd, std::size_t limit) {
  std::string line;
  for (;;) {
    const uint8_t c = redirected_char(fd);
    if (c == '\n' || (c == 0x1A && console_input_ended())) break;
    if (c != '\r' && line.size() < limit) line += static_cast<char>(c);
  }
  return line;
}

std::string console_read_line(std::size_t limit) {
  if (const int fd = dos_process().input_fd; fd >= 0) return redirected_line(fd, limit);
  std::string line;
  for (;;) {
    if (dos_process().legible_console) make_cursor_cell_legible(' ');
    const uint8_t c = console_read_char(false);
    if (c == 0) {
      console_read_char(false);  // the scan code of an extended key: no editing keys here
      continue;
    }
    if (c == 3) {
      // Ctrl+C: int 23h; when its handler returns, the line is dropped as DOS drops it.
      console_break();
      return "";
    }
    if (c == '\r') {
      console_write(kStdout, "\r\n");
      return line;
    }
    if (c == 27) {
      // Esc drops the line typed so far, as DOS's line input does: a backslash, a new line.
      console_write(kStdout, "\\\r\n");
      line.clear();
      continue;
    }
    if (c == 8) {
      if (!line.empty()) {
        line.pop_back();
        console_write(kStdout, "\b \b");
      }
      continue;
    }
    if (line.size() >= limit) {
      console_write(kStdout, "\a");
      continue;
    }
    line += static_cast<char>(c);
    console_write(kStdout, &c, 1);
  }
}

uint8_t critical_error(bool writing, uint8_t drive, uint8_t error_code) {
  // A disk error inside the handler itself is failed at once, as DOS does.
  bool& in_handler = dos_process().in_critical_handler;
  if (in_handler) return 3;
  Registers r;
  r.ax = static_cast<uint16_t>(((writing ? 0x01 : 0x00) | 0x06 | 0x38) << 8 | drive);  // data area
  r.di = error_code;
  in_handler = true;
  try {
    int86(0x24, r);
  } catch (const ProgramEnded&) {
    in_handler = false;
    dos_state(machine()).ended_abnormally = 1;
    throw;
  } catch (...) {
    in_handler = false;
    throw;
  }
  in_handler = false;
  switch (r.al()) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:  // Abort: DOS ends the program, whose files being made are dropped
      dos_state(machine()).ending_type = 2;
      break_off_program(0);
    default:
      return 3;
  }
}

}  // namespace pc

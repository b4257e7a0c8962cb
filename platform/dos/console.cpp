// SPDX-License-Identifier: MIT
// The console device: characters to the screen through the BIOS teletype, tabs expanded (and a copy to the
// host's standard output or error for scripts and tests), keys from the BIOS keyboard.
#include <unistd.h>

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

// As DOS's console device: a tab moves to the next multiple of 8 columns with blanks.
void console_char(uint8_t c) {
  if (c != '\t') return teletype(c);
  unsigned column = cursor_column();
  do {
    teletype(' ');
    ++column;
  } while (column % 8 != 0);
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
  for (std::size_t i = 0; i < length; ++i) console_char(data[i]);
  if (machine().flags.console_to_stdout) {
    const int fd = handle == kStderr ? 2 : 1;
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = write(fd, data + done, length - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
}

void console_write(uint16_t handle, std::string_view text) {
  console_write(handle, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

uint8_t console_read_char(bool echo, bool check_break) {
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
    console_write(kStdout, "^C\r\n");
    call_break_handler();
    return console_read_char(echo, check_break);
  }
  if (c == 0) {
    p.scan_pending = r.ah();  // an extended key: 0 now, its scan code on the next call
    return 0;
  }
  if (echo) console_write(kStdout, &c, 1);
  return c;
}

std::string console_read_line(std::size_t limit) {
  std::string line;
  for (;;) {
    const uint8_t c = console_read_char(false);
    if (c == 0) {
      console_read_char(false);  // the scan code of an extended key: no editing keys here
      continue;
    }
    if (c == 3) {
      // Ctrl+C: int 23h; when its handler returns, the line is dropped as DOS drops it.
      console_write(kStdout, "^C\r\n");
      call_break_handler();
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

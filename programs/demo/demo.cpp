// SPDX-License-Identifier: MIT
// The platform's demonstration program. Keys: c runs a child through the command interpreter,
// m runs a program that does not exist, p prints a line, t discards type-ahead and waits, Esc
// ends with exit code 3. Every other key shows its key word.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos/dos_api.h"
#include "platform/key_codes.h"
#include "platform/pc.h"
#include "programs/entries.h"

namespace {

using pc::operator""_cp437;

void set_cursor(int row, int column) {
  pc::Registers r;
  r.set_ah(0x02);
  r.set_dh(static_cast<uint8_t>(row));
  r.set_dl(static_cast<uint8_t>(column));
  pc::int86(0x10, r);
}

// Writes text at a row in one attribute, straight into text memory.
void put_at(int row, int column, std::string_view text, uint8_t attribute) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < 80; ++i) {
    const uint16_t offset = static_cast<uint16_t>((row * 80 + column + static_cast<int>(i)) * 2);
    pc::pokeb(0xB800, offset, static_cast<uint8_t>(text[i]));
    pc::pokeb(0xB800, static_cast<uint16_t>(offset + 1), attribute);
  }
}

void clear_row(int row, uint8_t attribute) {
  put_at(row, 0, std::string(80, ' '), attribute);
}

void set_text_mode() {
  pc::Registers r;
  r.ax = 0x0003;
  pc::int86(0x10, r);
}

uint16_t read_key() {
  pc::Registers r;
  r.set_ah(0x00);
  pc::int86(0x16, r);
  return r.ax;
}

bool key_waiting() {
  pc::Registers r;
  r.set_ah(0x01);
  pc::int86(0x16, r);
  return !r.zero();
}

std::string hex4(uint16_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v);
  return text;
}

void run_line(const std::string& line) {
  int code = 0;
  const uint16_t error = pc::dos_run_command_line(line, code);
  clear_row(20, 0x0E);
  put_at(20, 0, error ? "The command interpreter could not be started." : "Back from: " + line, 0x0E);
}

void print_line() {
  const std::string text = "Byte Herald demo: a line for the printer\r\n";
  for (char c : text) {
    pc::Registers r;
    r.set_ah(0x00);
    r.set_al(static_cast<uint8_t>(c));
    r.dx = 0;
    pc::int86(0x17, r);
    if (r.ah() & 0x29) {
      clear_row(21, 0x0C);
      put_at(21, 0, "Printer: Device fault (status " + hex4(r.ah()).substr(2) + ")", 0x0C);
      return;
    }
  }
  clear_row(21, 0x0A);
  put_at(21, 0, "Printer: line printed", 0x0A);
}

int child_main() {
  put_at(10, 10, "A child program: it sees the parent's screen ─ press a key"_cp437, 0x1F);
  read_key();
  put_at(11, 10, "The child has ended with exit code 7.", 0x1E);
  return 7;
}

}  // namespace

int demo_main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "child") return child_main();
  set_text_mode();
  put_at(0, 0, "╔══ Byte Herald 05 · platform demo ══╗"_cp437, 0x1E);
  put_at(2, 0, "c: child   m: missing program   p: print   t: discard type-ahead   Esc: end", 0x07);
  set_cursor(24, 0);
  int keys = 0;
  for (;;) {
    const uint16_t key = read_key();
    ++keys;
    const uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    if (ch == pc::kEsc) break;
    if (ch == 'c') {
      run_line("demo child");
    } else if (ch == 'm') {
      run_line("nosuchprogram");
    } else if (ch == 'p') {
      print_line();
    } else if (ch == 't') {
      while (key_waiting()) read_key();
      clear_row(22, 0x07);
      put_at(22, 0, "Type-ahead discarded; press a key", 0x07);
      const uint16_t next = read_key();
      put_at(22, 0, "After the discard came key " + hex4(next) + "       ", 0x07);
    } else {
      clear_row(4, 0x0B);
      put_at(4, 0, "key word " + hex4(key) + (ch == 0 ? " (extended)" : ""), 0x0B);
    }
  }
  put_at(23, 0, "Goodbye after " + std::to_string(keys) + " keys.", 0x0F);
  return 3;
}

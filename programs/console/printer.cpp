// SPDX-License-Identifier: MIT
// Printer output statements on LPT1 through the BIOS printer service (int 17h).
#include <algorithm>

#include "platform/pc.h"
#include "programs/console/console.h"
#include "programs/console/console_internal.h"

namespace console {
namespace {

// int 17h status bits.
constexpr uint8_t kTimeOut = 0x01;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kOutOfPaper = 0x20;

// Sends one byte; the failure it met, or 0.
int print_byte(uint8_t byte) {
  pc::Registers r;
  r.set_ah(0x00);
  r.set_al(byte);
  r.dx = 0;  // LPT1
  pc::int86(0x17, r);
  return printer_failure(r.ah());
}

// The bytes of a statement, from the printer column it starts at; `column` ends where it leaves.
std::string statement_bytes(std::initializer_list<PrintItem> items, LineEnd end, int& column) {
  std::string bytes;
  const auto add = [&](std::string_view text) {
    for (char c : text) {
      bytes += c;
      column = (c == '\n') ? 1 : column + 1;
    }
  };
  for (const PrintItem& item : items) {
    switch (item.kind) {
      case PrintItem::Kind::text:
        add(item.text);
        break;
      case PrintItem::Kind::tab:
        add(tab_fill(column, item.value));
        break;
      case PrintItem::Kind::number:
        add(number_text(item.value));
        break;
    }
  }
  if (end == LineEnd::crlf) add("\r\n");
  return bytes;
}

}  // namespace

int printer_failure(uint8_t status) {
  if (status & kOutOfPaper) return 27;
  if (status & (kTimeOut | kIoError)) return 25;
  return 0;
}

std::string number_text(int value) {
  const std::string digits = std::to_string(value < 0 ? -static_cast<long>(value) : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

std::string tab_fill(int printer_column, int column) {
  column = std::max(column, 1);
  if (column >= printer_column) return std::string(static_cast<std::size_t>(column - printer_column), ' ');
  return "\r\n" + std::string(static_cast<std::size_t>(column - 1), ' ');
}

void printer_output(std::initializer_list<PrintItem> items, LineEnd end) {
  ConsoleState& s = console_state();
  int column = s.printer_column;
  const std::string bytes = statement_bytes(items, end, column);
  // A byte the printer did not take is the only one sent again: what is on paper stays there.
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const int failure = print_byte(static_cast<uint8_t>(bytes[sent]));
    if (failure == 0) {
      ++sent;
      continue;
    }
    raise_failure(failure);  // returns only for a retry
  }
  s.printer_column = column;
}

}  // namespace console

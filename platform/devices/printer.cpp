// SPDX-License-Identifier: MIT
// LPT1: the BIOS printer services (int 17h), the printer's ports 378h-37Ah, and a printer that is
// online, switched off or out of paper. What it prints goes raw to the host's printer file, and
// each line is logged as an event.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/devices/devices.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// Status bits as int 17h reports them in AH.
constexpr uint8_t kTimeOut = 0x01;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kPaperOut = 0x20;
constexpr uint8_t kNotBusy = 0x80;

// How long the BIOS waits for a busy printer before it gives up with a time-out.
constexpr uint64_t kPrintTimeOut = kPitHz;

PrinterStatus current_status(const MachineState& m) {
  return static_cast<PrinterStatus>(devices_state(m).printer.status.load(std::memory_order_acquire));
}

void log_chunk(PrinterState& p) {
  if (p.chunk_length == 0) return;
  log_event("printer", escape_printer_bytes(std::string_view(p.chunk, p.chunk_length)));
  p.chunk_length = 0;
}

// 0, or the errno of a printer file that would not take the byte.
int write_to_host(int fd, uint8_t byte) {
  if (fd < 0) return 0;  // no printer file: the paper goes nowhere
  for (;;) {
    const ssize_t n = write(fd, &byte, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? errno : ENOSPC;
  }
}

// Said once when the printer file starts refusing bytes, again only after it took one.
void report_host_failure(PrinterState& p, int error) {
  if (p.host_failing) return;
  p.host_failing = 1;
  const std::string why = std::string("the printer file cannot be written: ") + std::strerror(error);
  std::fprintf(stderr, "pc: %s\n", why.c_str());
  log_event("printer-error", why);
}

// The printer takes one byte. False when the host file would not take it.
bool print_byte(MachineState& m, uint8_t byte) {
  PrinterState& p = devices_state(m).printer;
  if (const int error = write_to_host(m.host.printer_fd, byte)) {
    report_host_failure(p, error);
    return false;
  }
  p.host_failing = 0;
  p.chunk[p.chunk_length++] = static_cast<char>(byte);
  if (byte == '\n' || p.chunk_length == kPrinterChunkBytes) log_chunk(p);
  return true;
}

// A printer that is not ready keeps the BIOS waiting until it is, or until the time-out.
bool wait_for_printer(MachineState& m) {
  const uint64_t deadline = clock_now() + kPrintTimeOut;
  while (current_status(m) != PrinterStatus::online && clock_now() < deadline) wait_until(deadline);
  return current_status(m) == PrinterStatus::online;
}

uint8_t print_character(MachineState& m, uint8_t character) {
  if (current_status(m) != PrinterStatus::online && !wait_for_printer(m)) {
    return printer_status_byte(current_status(m), true);
  }
  if (!print_byte(m, character)) {
    // The host file would not take it (a full disk): a printer that faults answers slowly, which
    // keeps a program that retries from spinning.
    const uint64_t deadline = clock_now() + kPrintTimeOut;
    while (clock_now() < deadline) wait_until(deadline);
    return kSelected | kIoError;
  }
  return printer_status_byte(PrinterStatus::online, false);
}

// The status register at 379h: the BIOS status with the acknowledge and error lines inverted.
uint8_t status_register(PrinterStatus status) {
  return static_cast<uint8_t>((printer_status_byte(status, false) ^ 0x48) | 0x07);
}

uint8_t printer_port_read(uint16_t port) {
  MachineState& m = machine();
  const PrinterState& p = devices_state(m).printer;
  switch (port) {
    case 0x378:
      return p.data_port;
    case 0x379:
      return status_register(current_status(m));
    default:
      return static_cast<uint8_t>(p.control_port | 0xE0);
  }
}

void printer_port_write(uint16_t port, uint8_t value) {
  MachineState& m = machine();
  PrinterState& p = devices_state(m).printer;
  if (port == 0x378) {
    p.data_port = value;
  } else if (port == 0x37A) {
    // The byte on the data lines is taken at the end of the strobe pulse (bit 0 falling).
    const bool strobe_ends = (p.control_port & 0x01) && !(value & 0x01);
    p.control_port = value & 0x1F;
    if (strobe_ends && current_status(m) == PrinterStatus::online) print_byte(m, p.data_port);
  }
}

}  // namespace

uint8_t printer_status_byte(PrinterStatus status, bool after_print) {
  const uint8_t gave_up = after_print ? kTimeOut : 0;
  switch (status) {
    case PrinterStatus::online:
      return kNotBusy | kSelected;  // 90h
    case PrinterStatus::off:
      return kIoError | gave_up;  // 08h, 09h after a print: busy, not selected, error
    default:
      return kPaperOut | kIoError | gave_up;  // 28h, 29h after a print
  }
}

std::string escape_printer_bytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void printer_service(Registers& r) {
  MachineState& m = machine();
  if (r.dx != 0) {  // only LPT1 is fitted: the others answer like a printer that is not there
    r.set_ah(printer_status_byte(PrinterStatus::off, r.ah() == 0x00));
    return;
  }
  switch (r.ah()) {
    case 0x00:
      r.set_ah(print_character(m, r.al()));
      break;
    case 0x01:
    case 0x02:
      r.set_ah(printer_status_byte(current_status(m), false));
      break;
    default:
      break;
  }
}

void set_printer_status(PrinterStatus status) {
  MachineState& m = machine();
  devices_state(m).printer.status.store(static_cast<uint8_t>(status), std::memory_order_release);
  signal_input(m);  // a program waiting on the printer looks again
}

void flush_devices() {
  log_chunk(devices_state(machine()).printer);
}

void connect_printer() {
  connect_ports(0x378, 0x37A, printer_port_read, printer_port_write);
  connect_service(0x17, printer_service);
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// Ports, vectors and the interrupt flag of this process. Every entry is a safe point.
#include "platform/machine/io_bus.h"

#include <array>

#include "platform/machine/idle.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

uint8_t open_bus_read(uint16_t) {
  return 0xFF;
}
void open_bus_write(uint16_t, uint8_t) {}
void no_service(Registers&) {}

struct Bus {
  std::array<PortReader, 0x10000> readers;
  std::array<PortWriter, 0x10000> writers;
  std::array<InterruptHandler, 256> defaults;
  std::array<InterruptHandler, 256> vectors;
  Bus() { reset(); }
  void reset() {
    readers.fill(open_bus_read);
    writers.fill(open_bus_write);
    defaults.fill(no_service);
    vectors.fill(no_service);
  }
};

Bus& bus() {
  static Bus* b = new Bus();  // process-wide, never destroyed (handlers may run at exit)
  return *b;
}

bool g_interrupt_flag = true;

}  // namespace

void reset_io_bus() {
  bus().reset();
}

void connect_ports(uint16_t first, uint16_t last, PortReader reader, PortWriter writer) {
  for (uint32_t p = first; p <= last; ++p) {
    bus().readers[p] = reader ? reader : open_bus_read;
    bus().writers[p] = writer ? writer : open_bus_write;
  }
}

void connect_service(uint8_t vector, InterruptHandler handler) {
  bus().defaults[vector] = handler;
  bus().vectors[vector] = handler;
}

InterruptHandler getvect(uint8_t vector) {
  return bus().vectors[vector];
}

void setvect(uint8_t vector, InterruptHandler handler) {
  bus().vectors[vector] = handler ? handler : no_service;
}

bool interrupts_enabled() {
  return g_interrupt_flag;
}
void set_interrupt_flag(bool on) {
  g_interrupt_flag = on;
}

void disable() {
  g_interrupt_flag = false;
}

void enable() {
  g_interrupt_flag = true;
  request_safe_point_check();  // a request held while interrupts were off is due now
  safe_point();
}

void int86(uint8_t vector, Registers& regs) {
  note_activity();
  safe_point();
  bus().vectors[vector](regs);
}

uint8_t inportb(uint16_t port) {
  note_activity();
  safe_point();
  return bus().readers[port](port);
}

// A word access is one bus cycle for the program: one safe point for both bytes.
uint16_t inport(uint16_t port) {
  note_activity();
  safe_point();
  const uint16_t high = static_cast<uint16_t>(port + 1);
  const uint8_t low = bus().readers[port](port);
  return static_cast<uint16_t>(low | (bus().readers[high](high) << 8));
}

void outportb(uint16_t port, uint8_t value) {
  note_activity();
  safe_point();
  bus().writers[port](port, value);
}

void outport(uint16_t port, uint16_t value) {
  note_activity();
  safe_point();
  const uint16_t high = static_cast<uint16_t>(port + 1);
  bus().writers[port](port, value & 0xFF);
  bus().writers[high](high, static_cast<uint8_t>(value >> 8));
}

}  // namespace pc

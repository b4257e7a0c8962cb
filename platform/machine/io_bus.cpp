// SPDX-License-Identifier: MIT
// Ports, vectors and the interrupt flag of this process. Every entry is a safe point.
#include "platform/machine/io_bus.h"

#include "platform/machine/idle.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// The tables of this process; a process that never connected sees the open bus.
IoBusTables& bus() {
  ProcessState& p = process();
  if (p.bus == nullptr) [[unlikely]]
    return detail::fill_io_bus(p);
  return *p.bus;
}

}  // namespace

void connect_ports(uint16_t first, uint16_t last, PortReader reader, PortWriter writer) {
  for (uint32_t p = first; p <= last; ++p) {
    bus().port_readers[p] = reader ? reader : detail::open_bus_read;
    bus().port_writers[p] = writer ? writer : detail::open_bus_write;
  }
}

void connect_service(uint8_t vector, InterruptHandler handler) {
  bus().service_vectors[vector] = handler;
  bus().vectors[vector] = handler;
}

InterruptHandler getvect(uint8_t vector) {
  return bus().vectors[vector];
}

void setvect(uint8_t vector, InterruptHandler handler) {
  bus().vectors[vector] = handler ? handler : detail::no_service;
}

bool interrupts_enabled() {
  return process().interrupt_flag;
}
void set_interrupt_flag(bool on) {
  process().interrupt_flag = on;
}

void disable() {
  process().interrupt_flag = false;
}

void enable() {
  process().interrupt_flag = true;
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
  return bus().port_readers[port](port);
}

// A word access is one bus cycle for the program: one safe point for both bytes.
uint16_t inport(uint16_t port) {
  note_activity();
  safe_point();
  const uint16_t high = static_cast<uint16_t>(port + 1);
  const uint8_t low = bus().port_readers[port](port);
  return static_cast<uint16_t>(low | (bus().port_readers[high](high) << 8));
}

void outportb(uint16_t port, uint8_t value) {
  note_activity();
  safe_point();
  bus().port_writers[port](port, value);
}

void outport(uint16_t port, uint16_t value) {
  note_activity();
  safe_point();
  const uint16_t high = static_cast<uint16_t>(port + 1);
  bus().port_writers[port](port, value & 0xFF);
  bus().port_writers[high](high, static_cast<uint8_t>(value >> 8));
}

}  // namespace pc

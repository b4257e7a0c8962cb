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

uint8_t read_port(uint16_t port) {
  const PortReader reader = bus().port_readers[port];
  return reader != nullptr ? reader(port) : detail::open_bus_read(port);
}

void write_port(uint16_t port, uint8_t value) {
  const PortWriter writer = bus().port_writers[port];
  if (writer != nullptr) writer(port, value);
}

}  // namespace

void connect_ports(uint16_t first, uint16_t last, PortReader reader, PortWriter writer) {
  for (uint32_t p = first; p <= last; ++p) {
    bus().port_readers[p] = reader;
    bus().port_writers[p] = writer;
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
  return read_port(port);
}

// A word access is one bus cycle for the program: one safe point for both bytes.
uint16_t inport(uint16_t port) {
  note_activity();
  safe_point();
  const uint16_t high = static_cast<uint16_t>(port + 1);
  const uint8_t low = read_port(port);
  return static_cast<uint16_t>(low | (read_port(high) << 8));
}

void outportb(uint16_t port, uint8_t value) {
  note_activity();
  safe_point();
  write_port(port, value);
}

void outport(uint16_t port, uint16_t value) {
  note_activity();
  safe_point();
  const uint16_t high = static_cast<uint16_t>(port + 1);
  write_port(port, static_cast<uint8_t>(value & 0xFF));
  write_port(high, static_cast<uint8_t>(value >> 8));
}

}  // namespace pc

// SPDX-License-Identifier: MIT
#include "platform/machine/program.h"

#include <cstdio>

#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

std::span<const ProgramModule> g_program_table;  // set once by the executable's main

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// int 15h: only the wait service (AH=86h, CX:DX microseconds), which the programs' pauses use.
void system_services(Registers& r) {
  if (r.ah() == 0x86) {
    const uint64_t us = (static_cast<uint64_t>(r.cx) << 16) | r.dx;
    machine_delay(clocks_from_us(static_cast<double>(us)));
    r.set_carry(false);
    return;
  }
  r.set_ah(0x86);  // function not supported
  r.set_carry(true);
}

}  // namespace

void set_program_table(std::span<const ProgramModule> table) {
  g_program_table = table;
}

std::span<const ProgramModule> program_table() {
  return g_program_table;
}

const ProgramModule* find_program_module(std::string_view name) {
  for (const ProgramModule& module : g_program_table) {
    if (same_name(module.name, name)) return &module;
  }
  return nullptr;
}

void connect_system_services() {
  connect_service(0x15, system_services);
}

const Device kSystemServices{"system services", nullptr, connect_system_services, nullptr};

bool program_ending() {
  return process().program_ending;
}

void terminate_program(int exit_code) {
  throw ProgramEnded{exit_code & 0xFF};
}

void break_off_program(int exit_code) {
  process().services.mark_broken_off();
  throw ProgramEnded{exit_code & 0xFF};
}

void set_program_ending(bool ending) {
  process().program_ending = ending;
}

ProgramFrame::ProgramFrame()
    : interrupt_flag_(process().interrupt_flag), program_ending_(process().program_ending) {
  for (int v = 0; v < 256; ++v) vectors_[v] = getvect(static_cast<uint8_t>(v));
}

ProgramFrame::~ProgramFrame() {
  for (int v = 0; v < 256; ++v) setvect(static_cast<uint8_t>(v), vectors_[v]);
  ProcessState& p = process();
  p.interrupt_flag = interrupt_flag_;
  p.program_ending = program_ending_;
  // The child may have set another mode, and time and input moved on while it ran.
  if (machine_attached()) p.services.publish_video_window();
  request_safe_point_check();
}

void flush_program_devices() {
  process().services.flush_devices();
}

}  // namespace pc

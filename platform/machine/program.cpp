// SPDX-License-Identifier: MIT
#include "platform/machine/program.h"

#include <cstdio>

#include "platform/machine/clock.h"
#include "platform/machine/connect.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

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

void connect_system_services() {
  connect_service(0x15, system_services);
}

bool program_ending() {
  return process().program_ending;
}

void terminate_program(int exit_code) {
  throw ProgramEnded{exit_code & 0xFF};
}

void set_program_ending(bool ending) {
  process().program_ending = ending;
}

}  // namespace pc

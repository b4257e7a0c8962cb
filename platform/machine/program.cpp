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

bool g_ending = false;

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

void connect_machine() {
  reset_io_bus();
  connect_service(0x15, system_services);
  connect_devices();
  connect_video();
  connect_dos();
}

bool program_ending() { return g_ending; }

void terminate_program(int exit_code) { throw ProgramEnded{exit_code & 0xFF}; }

int run_program_here(int argc, char** argv) {
  MachineState& m = machine();
  m.flags.program_depth.fetch_add(1);
  int code = 0;
  try {
    dos_enter_program(argc, argv);
    code = dos_main(argc, argv) & 0xFF;
  } catch (const ProgramEnded& ended) {
    code = ended.exit_code;
  }
  g_ending = true;
  set_interrupt_flag(false);
  try {
    flush_devices();
    dos_leave_program(code);
  } catch (const ProgramEnded&) {
    // Ending twice (a stray access while closing files) keeps the first exit code.
  }
  g_ending = false;
  set_interrupt_flag(true);
  m.flags.program_depth.fetch_sub(1);
  return code;
}

}  // namespace pc

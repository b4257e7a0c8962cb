// SPDX-License-Identifier: MIT
// main() of every program: join the machine a parent handed down, or make one (options from
// PC_OPTIONS) with a front end, then run dos_main.
#include <cstdio>
#include <cstdlib>

#include "platform/machine/connect.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/machine/program.h"
#include "platform/machine/session.h"

namespace pc {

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
  set_program_ending(true);
  set_interrupt_flag(false);
  try {
    flush_devices();
    dos_leave_program(code);
  } catch (const ProgramEnded&) {
    // Ending twice (a stray access while closing files) keeps the first exit code.
  }
  set_program_ending(false);
  set_interrupt_flag(true);
  m.flags.program_depth.fetch_sub(1);
  return code;
}

}  // namespace pc

int main(int argc, char** argv) {
  if (pc::attach_inherited_machine()) {
    pc::die_with_parent();
    pc::connect_machine();
    const int code = pc::run_program_here(argc, argv);
    pc::release_machine();
    return code;
  }
  pc::MachineOptions options;
  const char* text = std::getenv("PC_OPTIONS");
  std::size_t first_operand = 0;
  const auto words = pc::split_option_words(text ? text : "");
  if (auto error = pc::parse_options(words, options, first_operand)) {
    std::fprintf(stderr, "PC_OPTIONS: %s\n", error->c_str());
    return 2;
  }
  if (first_operand != words.size()) {
    std::fprintf(stderr, "PC_OPTIONS: only options belong here, not '%s'\n", words[first_operand].c_str());
    return 2;
  }
  if (auto error = pc::start_session(options)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 2;
  }
  return pc::run_session(options, [&] { return pc::run_program_here(argc, argv); });
}

// SPDX-License-Identifier: MIT
// main() of every program: join the machine a parent handed down, or make one (options from
// PC_OPTIONS) with a front end, then run dos_main.
#include <cstdio>
#include <cstdlib>

#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/machine/session.h"

int main(int argc, char** argv) {
  if (pc::attach_inherited_machine()) {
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

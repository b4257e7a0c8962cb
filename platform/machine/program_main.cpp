// SPDX-License-Identifier: MIT
// main() of every program: join the machine a parent handed down and run dos_main, or, started by
// itself, become the launcher with PC_OPTIONS and this program (the launcher owns the front ends,
// so a program never loads them).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine/connect.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/machine/program.h"
#include "platform/machine/words.h"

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

// Replaces this process with `pc PC_OPTIONS... -- THIS-PROGRAM ARGS...`: the launcher makes the
// machine and its front end and runs this program as its first child.
int start_through_launcher(int argc, char** argv) {
  const std::string launcher = program_folder() + "/pc";
  const char* text = std::getenv("PC_OPTIONS");
  std::vector<std::string> words{launcher};
  for (std::string& word : split_words(text ? text : "")) {
    if (!word.starts_with("--")) {
      std::fprintf(stderr, "PC_OPTIONS: only options belong here, not '%s'\n", word.c_str());
      return 2;
    }
    words.push_back(std::move(word));
  }
  words.push_back("--");
  // The program under the name it was started by (a disk's link keeps its own name).
  std::error_code ec;
  const std::string self = std::string(argv[0]).find('/') != std::string::npos
                               ? std::filesystem::absolute(argv[0], ec).string()
                               : std::filesystem::read_symlink("/proc/self/exe", ec).string();
  words.push_back(self);
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  execv(launcher.c_str(), args.data());
  std::fprintf(stderr, "pc: cannot start the launcher %s, which makes the machine of this program\n",
               launcher.c_str());
  return 2;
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
  return pc::start_through_launcher(argc, argv);
}

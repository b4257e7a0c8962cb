// SPDX-License-Identifier: MIT
// The launcher: makes a machine with options and runs one program in it, or the DOS prompt.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/launcher/options.h"
#include "host/launcher/session.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/exec.h"
#include "platform/dos/host_arguments.h"
#include "platform/machine/connect.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/machine/program.h"

namespace {

bool is_host_executable(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

// A host path, a name of a built program, or else a DOS command of the current drive.
int run_operands(const std::vector<std::string>& operands) {
  if (operands.empty()) return pc::run_interactive_interpreter();
  const std::string& program = operands[0];
  // Host names of files and folders reach the program as DOS names.
  const std::vector<std::string> args =
      pc::dos_arguments_from_host(pc::machine().dos, {operands.begin() + 1, operands.end()});
  if (program.find('/') != std::string::npos && is_host_executable(program)) {
    return pc::start_first_program(std::filesystem::absolute(program).string(), args);
  }
  const auto built = std::filesystem::path(pc::program_folder()) / program;
  if (program.find('/') == std::string::npos && program != "pc" && is_host_executable(built)) {
    return pc::start_first_program(built.string(), args);
  }
  std::string line = program;
  for (const auto& a : args) line += " " + a;
  const int code = pc::run_interpreter_line(line);
  // A launcher that ran nothing says so as a shell does.
  return pc::last_line_ran_nothing() ? 127 : code;
}

}  // namespace

// The launcher's own program is the command interpreter: it owns the first DOS process.
int dos_main(int, char**) {
  return 0;
}

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  for (const std::string& w : words) {  // among the launcher's own options, before the program
    if (w == "--help" || w == "-h") {
      std::fputs(pc::options_usage().data(), stdout);
      return 0;
    }
    if (w == "--version") {
      std::puts("pc 1.0, the emulated PC of Byte Herald 05");
      return 0;
    }
    if (!w.starts_with("-")) break;
  }
  pc::MachineOptions options;
  std::size_t first_operand = 0;
  if (auto error = pc::parse_options(words, options, first_operand)) {
    std::fprintf(stderr, "pc: %s\n%s", error->c_str(), pc::options_usage().data());
    return 2;
  }
  if (auto error = pc::start_session(options)) {
    std::fprintf(stderr, "pc: %s\n", error->c_str());
    return 2;
  }
  const std::vector<std::string> operands(words.begin() + static_cast<long>(first_operand), words.end());
  return pc::run_session(options, [&] {
    char name[] = "C:\\COMMAND.COM";
    char* shell_argv[] = {name, nullptr};
    int code = 0;
    try {
      pc::dos_enter_program(1, shell_argv);
      code = run_operands(operands);
    } catch (const pc::ProgramEnded& ended) {
      code = ended.exit_code;
    }
    try {
      pc::dos_leave_program(code);
    } catch (const pc::ProgramEnded&) {
    }
    return code;
  });
}

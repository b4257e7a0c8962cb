// SPDX-License-Identifier: MIT
#include "host/launcher/launcher.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/launcher/command_help.h"
#include "host/launcher/installed_issue.h"
#include "host/launcher/options.h"
#include "host/launcher/picture_handover.h"
#include "host/launcher/session.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_device.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/exec.h"
#include "platform/dos/host_arguments.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/machine/words.h"

namespace pc {
namespace {

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string upper(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return text;
}

bool is_this_executable(const std::filesystem::path& p) {
  std::error_code ec;
  const auto self = std::filesystem::canonical("/proc/self/exe", ec);
  return !ec && std::filesystem::equivalent(p, self, ec) && !ec;
}

// The module a host path names: a program file of ours, or a link to this executable named after
// a program (`build/default/bin/pixo`). Any other host file is not run.
const ProgramModule* module_of_host_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  if (const ProgramModule* module = program_file_module(path)) return module;
  if (is_this_executable(path)) return find_program_module(base_name(path));
  return nullptr;
}

// A host path, a name of a program module, or else a DOS command of the current drive.
int run_operands(const std::vector<std::string>& operands, const MachineOptions& options) {
  if (operands.empty()) return run_startup_interpreter();
  const std::string& program = operands[0];
  // Pictures of today reach the program as GIF87a, and host names of files and folders as DOS
  // names.
  std::vector<std::string> host_args(operands.begin() + 1, operands.end());
  std::vector<HandedPicture> handed;
  if (auto error =
          hand_over_pictures(host_args, static_cast<ConvertPictures>(options.convert_pictures), handed)) {
    std::fprintf(stderr, "pc: %s\n", error->c_str());
    return 2;
  }
  const std::vector<std::string> args = dos_arguments_from_host(dos_state(machine()), host_args);
  for (const HandedPicture& h : handed) {
    std::fprintf(stderr, "%s is shown as %s: %s\n", h.host_name.c_str(), args[h.argument].c_str(),
                 h.what.c_str());
  }
  if (program.find('/') != std::string::npos) {
    if (const ProgramModule* module = module_of_host_file(program)) {
      const std::string path = std::filesystem::absolute(program).string();
      return start_first_program(*module, first_program_dos_path(path), base_name(program), args);
    }
    if (std::error_code ec; std::filesystem::is_regular_file(program, ec)) {
      say_not_a_program(program);  // a host executable, say: never run
      return 127;
    }
  } else if (const ProgramModule* module = find_program_module(program);
             module != nullptr && (!names_file_that_cannot_run(program) || is_this_executable(program))) {
    // (A file of the drive by that name that cannot run is the interpreter's to report, unless
    // it is a link to this executable named after the module, as in build/default/bin.)
    return start_first_program(*module, "C:\\" + upper(program), program, args);
  }
  std::string line = program;
  for (const auto& a : args) line += " " + a;
  const int code = run_interpreter_line(line);
  // A launcher that ran nothing says so as a shell does.
  return last_line_ran_nothing() ? 127 : code;
}

// Started as `NAME ARGS...` where NAME is a program: `pc PC_OPTIONS... -- NAME ARGS...`.
std::optional<std::vector<std::string>> words_for_program(const std::string& name, int argc, char** argv) {
  const char* text = std::getenv("PC_OPTIONS");
  std::vector<std::string> words;
  for (std::string& word : split_words(text ? text : "")) {
    if (!word.starts_with("--")) {
      std::fprintf(stderr, "PC_OPTIONS: only options belong here, not '%s'\n", word.c_str());
      return std::nullopt;
    }
    words.push_back(std::move(word));
  }
  words.push_back("--");
  words.push_back(name);
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return words;
}

int launch(const std::vector<std::string>& words) {
  for (const std::string& w : words) {  // among the launcher's own options, before the program
    if (w == "--help" || w == "-h") {
      std::fputs(options_usage().data(), stdout);
      return 0;
    }
    if (w == "--version") {
      std::puts("pc 1.0, the emulated PC of Byte Herald 05");
      return 0;
    }
    if (!w.starts_with("-")) break;
  }
  MachineOptions options;
  std::size_t first_operand = 0;
  if (auto error = parse_options(words, options, first_operand)) {
    std::fprintf(stderr, "pc: %s (pc --help lists the options)\n", error->c_str());
    return 2;
  }
  if (auto error = start_session(options)) {
    std::fprintf(stderr, "pc: %s\n", error->c_str());
    return 2;
  }
  const std::vector<std::string> operands(words.begin() + static_cast<long>(first_operand), words.end());
  return run_session(options, [&] {
    // The launcher's own program is the command interpreter: it owns the first DOS process.
    char name[] = "C:\\COMMAND.COM";
    char* shell_argv[] = {name, nullptr};
    int code = 0;
    try {
      dos_enter_program(1, shell_argv);
      code = run_operands(operands, options);
      if (options.prompt_after && !operands.empty()) code = run_interactive_interpreter();
    } catch (const ProgramEnded& ended) {
      code = ended.exit_code;
    }
    try {
      dos_leave_program(code);
    } catch (const ProgramEnded&) {
    }
    return code;
  });
}

}  // namespace

int run_launcher(int argc, char** argv, std::span<const ProgramModule> programs, StartedAs started_as) {
  set_program_table(programs);
  const std::string self = argc > 0 ? base_name(argv[0]) : "pc";
  // Started by a program's name, --help is the launcher's answer, not an argument for the program.
  if (auto usage = program_usage(self);
      started_as == StartedAs::launcher_or_program && usage && argc == 2 &&
      (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(usage->data(), stdout);
    return 0;
  }
  if (started_as == StartedAs::launcher_or_program && started_as_issue(self)) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (auto code = prepare_issue_command(words)) return *code;
    return launch(words);
  }
  if (started_as == StartedAs::launcher_or_program && self != "pc" && find_program_module(self) != nullptr) {
    const auto words = words_for_program(self, argc, argv);
    return words ? launch(*words) : 2;
  }
  return launch(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

}  // namespace pc

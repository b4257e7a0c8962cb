// SPDX-License-Identifier: MIT
// Running a command line: the stages of a pipe through temporary files (as DOS's pipes were), each
// stage's redirections, then the built-in or the program the command names. And the prompt.
#include "platform/dos/command_interpreter.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/dos/command_internal.h"
#include "platform/dos/command_words.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/dos/exec.h"
#include "platform/machine/events.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// COMMAND and COMMAND.COM (with or without a path) name this interpreter: "command /c dir" runs
// a nested one, as DOS does, whether or not a file of that name lies on the drive.
bool names_interpreter(const std::string& name) {
  const std::string u = upper(name);
  const std::size_t slash = u.find_last_of("\\/:");
  const std::string last = slash == std::string::npos ? u : u.substr(slash + 1);
  return last == "COMMAND" || last == "COMMAND.COM";
}

// A file of the drive a command may name: a program file of ours, a batch file, or a file that is
// neither (a host executable copied in, say), which is found but cannot run.
enum class Found { nothing, program, batch, foreign };

Found kind_of(const std::string& dos_name) {
  HostPath found;
  if (resolve_dos_path(dos_state(machine()), dos_name, found) != kDosOk || !found.exists || !found.is_regular)
    return Found::nothing;
  if (program_file_module(found.host) != nullptr) return Found::program;
  return upper(dos_name).ends_with(".BAT") ? Found::batch : Found::foreign;
}

struct ProgramFound {
  std::string path;
  Found kind = Found::nothing;
};

ProgramFound first_of(const std::string& folder, const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    if (const Found kind = kind_of(folder + c); kind != Found::nothing) return {folder + c, kind};
  }
  return {};
}

// The file a command names: as typed (with .COM, .EXE or .BAT, in that order, when it has no
// extension), in the current directory and then in each PATH folder.
ProgramFound find_program(const std::string& name) {
  const std::size_t slash = name.find_last_of("\\/:");
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::size_t dot = last.find('.');
  std::vector<std::string> candidates;
  if (dot != std::string::npos) {
    const std::string ext = upper(last.substr(dot));
    if (ext == ".COM" || ext == ".EXE" || ext == ".BAT") candidates.push_back(name);
  } else {
    for (const char* ext : {".COM", ".EXE", ".BAT"}) candidates.push_back(name + ext);
  }
  // A name without an extension may name a file of that very name: our program files of old
  // disks ran so; any other is found, to be told it cannot run.
  if (dot == std::string::npos) candidates.push_back(name);
  if (ProgramFound here = first_of("", candidates); here.kind != Found::nothing || slash != std::string::npos)
    return here;
  if (dot == std::string::npos) candidates.pop_back();
  const std::optional<std::string> path = dos_getenv("PATH");
  std::string_view entries = path ? std::string_view(*path) : std::string_view();
  while (!entries.empty()) {
    const std::size_t semicolon = entries.find(';');
    std::string entry(trim(entries.substr(0, semicolon)));
    entries = semicolon == std::string_view::npos ? std::string_view() : entries.substr(semicolon + 1);
    if (entry.empty()) continue;
    if (entry.back() != '\\' && entry.back() != '/') entry += '\\';
    if (ProgramFound there = first_of(entry, candidates); there.kind != Found::nothing) return there;
  }
  return {};
}

constexpr char kNotAProgram[] = " is not a program this PC can run\r\n";

int ran_nothing(const std::string& message) {
  say(message);
  dos_process().interpreter_ran_nothing = true;
  return 0;
}

int run_program(const std::string& name, std::string_view tail, bool called) {
  if (names_interpreter(name)) {
    int code = 0;
    dos_exec("\\COMMAND.COM", tail, code);
    return code;
  }
  const ProgramFound program = find_program(name);
  if (program.kind == Found::nothing) return ran_nothing("Bad command or file name\r\n");
  if (program.kind == Found::foreign) return ran_nothing(upper(program.path) + kNotAProgram);
  if (program.kind == Found::batch) return run_batch(program.path, tail, called);
  int code = 0;
  const uint16_t error = dos_exec(program.path, tail, code);
  if (error == kDosNoMemory) return ran_nothing("Program too big to fit in memory\r\n");
  if (error) return ran_nothing("Bad command or file name\r\n");
  return code;
}

// The built-ins and the batch commands; false when `name` is none of them.
bool run_builtin(const CommandName& command, bool& exit_requested, int& code) {
  const std::string& name = command.name;
  const std::string_view rest = command.rest;
  if (name.size() == 2 && name[1] == ':' && trim(rest).empty()) {
    run_drive_change(name);
  } else if (name == "DIR") {
    run_dir(rest);
  } else if (name == "CLS") {
    run_cls();
  } else if (name == "ECHO") {
    run_echo(rest);
  } else if (name == "CD" || name == "CHDIR") {
    run_cd(rest);
  } else if (name == "MD" || name == "MKDIR") {
    run_make_directory(rest);
  } else if (name == "RD" || name == "RMDIR") {
    run_remove_directory(rest);
  } else if (name == "COPY") {
    run_copy(rest);
  } else if (name == "REN" || name == "RENAME") {
    run_rename(rest);
  } else if (name == "DEL" || name == "ERASE") {
    run_delete(rest);
  } else if (name == "TYPE") {
    run_type(rest);
  } else if (name == "SET") {
    run_set(rest);
  } else if (name == "PATH") {
    run_path(rest);
  } else if (name == "PROMPT") {
    run_prompt(rest);
  } else if (name == "VER") {
    run_ver();
  } else if (name == "MORE") {
    run_more();
  } else if (name == "HELP") {
    run_help();
  } else if (name == "REM") {
  } else if (name == "PAUSE") {
    pause_for_key();
  } else if (name == "GOTO") {
    batch_goto(rest);
  } else if (name == "SHIFT") {
    batch_shift();
  } else if (name == "IF") {
    code = run_if(rest, exit_requested);
  } else if (name == "CALL") {
    const CommandName called = command_name(rest);
    if (!called.name.empty()) code = run_program(called.as_typed, called.rest, true);
  } else if (name == "EXIT") {
    exit_requested = true;
  } else {
    return false;
  }
  return true;
}

// One command with its redirections in force: standard input from a file, output to one.
class Redirected {
 public:
  bool open(const Redirections& r) {
    DosProcess& d = dos_process();
    saved_input_ = d.input_fd;
    saved_output_ = d.output_fd;
    if (!r.input.empty()) {
      if (dos_open(r.input, kOpenRead, input_) != kDosOk) {
        say("File not found\r\n");
        return false;
      }
      d.input_fd = d.files[input_].fd;
    }
    if (!r.output.empty()) {
      uint32_t end = 0;
      output_ = 0;
      const bool appending = r.append && dos_open(r.output, kOpenWrite, output_) == kDosOk;
      if (appending) {
        dos_seek(output_, 0, kSeekEnd, end);
      } else if (dos_create(r.output, 0, output_) != kDosOk) {
        output_ = 0;
        say("File creation error\r\n");
        return false;
      }
      // NUL takes what is written; CON and PRN written by name keep to their own handles.
      if (d.files[output_].fd >= 0) {
        d.output_fd = d.files[output_].fd;
      } else if (d.files[output_].device == DosDevice::nul) {
        nothing_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        d.output_fd = nothing_;
      }
    }
    return true;
  }
  // The files closed through DOS, so a redirected output takes its name.
  void close_files() {
    restore();
    const uint16_t input = std::exchange(input_, 0), output = std::exchange(output_, 0);
    if (input) dos_close(input);
    if (output) dos_close(output);
  }
  // Broken off (a break, the machine's end): the console comes back; DOS closes what the
  // interpreter held when it ends.
  ~Redirected() {
    restore();
    try {
      if (input_) dos_close(input_);
      if (output_) dos_close(output_);
    } catch (...) {
    }
  }

 private:
  void restore() {
    DosProcess& d = dos_process();
    d.input_fd = saved_input_;
    d.output_fd = saved_output_;
    if (nothing_ >= 0) close(std::exchange(nothing_, -1));
  }
  int saved_input_ = -1, saved_output_ = -1;
  uint16_t input_ = 0, output_ = 0;
  int nothing_ = -1;
};

int run_simple(std::string_view line, bool& exit_requested) {
  std::string rest;
  Redirections redirections;
  if (!take_redirections(line, rest, redirections)) {
    say("Syntax error\r\n");
    return 0;
  }
  const CommandName command = command_name(rest);
  if (command.name.empty())
    return trim(command.rest).empty() ? 0 : ran_nothing("Bad command or file name\r\n");
  Redirected redirected;
  if (!redirected.open(redirections)) return 0;
  int code = 0;
  if (!run_builtin(command, exit_requested, code)) code = run_program(command.as_typed, command.rest, false);
  redirected.close_files();
  return code;
}

// A temporary file of a pipe: in TEMP's folder when it is set, else the current drive's root.
std::string pipe_file(int n) {
  std::string folder = dos_getenv("TEMP").value_or("\\");
  if (folder.empty() || (folder.back() != '\\' && folder.back() != ':')) folder += '\\';
  return folder + "%PIPE" + std::to_string(n) + ".$$$";
}

}  // namespace

void say_not_a_program(std::string_view name) {
  say(std::string(name) + kNotAProgram);
}

bool names_file_that_cannot_run(std::string_view name) {
  return find_program(std::string(name)).kind == Found::foreign;
}

int run_command(std::string_view line, bool& exit_requested) {
  const std::vector<std::string> stages = pipe_stages(line);
  if (stages.size() == 1) return run_simple(stages[0], exit_requested);
  int code = 0;
  std::string previous;
  for (std::size_t i = 0; i < stages.size() && !exit_requested; ++i) {
    std::string stage = stages[i];
    if (!previous.empty()) stage += " <" + previous;
    const std::string next = i + 1 < stages.size() ? pipe_file(static_cast<int>(i % 2) + 1) : "";
    if (!next.empty()) stage += " >" + next;
    code = run_simple(stage, exit_requested);
    if (!previous.empty()) dos_delete(previous);
    previous = next;
  }
  if (!previous.empty()) dos_delete(previous);
  return code;
}

// A line run for a program (COMMAND /C) writes in the colours the cells have, as DOS did: the
// program may want it unseen. Only the prompt's own lines are made legible.
int run_interpreter_line(std::string_view line) {
  log_event("command", line);
  dos_process().interpreter_ran_nothing = false;
  bool exit_requested = false;
  return run_command(line, exit_requested);
}

bool last_line_ran_nothing() {
  return dos_process().interpreter_ran_nothing;
}

}  // namespace pc

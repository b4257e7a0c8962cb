// SPDX-License-Identifier: MIT
// Exec (4B00h): a program file of a drive runs as a child process on the shared machine. The
// parent allocates the child's environment and image blocks and leaves them in the shared state
// for the child's dos_enter_program; when the child ends, whatever it left in the arena is freed.
// The command interpreter (COMSPEC's \COMMAND.COM, or any name ending in COMMAND.COM) is part of
// the platform: it runs in the calling process, in a block of its own, as a nested program.
#include "platform/dos/exec.h"

#include <unistd.h>

#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/drives.h"
#include "platform/machine/connect.h"
#include "platform/machine/events.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/machine/program.h"
#include "platform/machine/words.h"

namespace pc {
namespace {

std::string start_details(std::string_view name, std::string_view tail) {
  std::string details(name);
  if (!tail.empty() && tail.front() != ' ' && tail.front() != '\t') details += ' ';
  details += tail;
  return details;
}

void hand_off(const ProgramBlocks& blocks, std::string_view tail) {
  DosState& dos = machine().dos;
  dos.exec_pending = 1;
  dos.exec_psp = blocks.psp;
  dos.exec_environment = blocks.environment;
  dos.exec_parent_psp = current_program().psp;
  std::memset(dos.exec_tail, 0, sizeof dos.exec_tail);
  std::memcpy(dos.exec_tail, tail.data(), std::min<std::size_t>(tail.size(), 126));
}

// After a child: the programs above this level are gone, and so is what they held.
void clean_up_after(uint8_t level, uint16_t psp) {
  MachineState& m = machine();
  DosState& dos = m.dos;
  dos.exec_pending = 0;
  if (dos.program_count > level) dos.program_count = level;
  arena_free_owned(m.memory, dos, psp);
  arena_free_orphans(m.memory, dos);
}

uint16_t run_interpreter_here(std::string_view name, std::string_view tail, int& exit_code) {
  ProgramBlocks blocks;
  if (allocate_program_blocks(name, kInterpreterParagraphs, blocks) != kDosOk) return kDosNoMemory;
  DosState& dos = machine().dos;
  const uint8_t level = dos.program_count;
  hand_off(blocks, tail);
  std::string shell_name(name);
  char* argv[] = {shell_name.data(), nullptr};
  log_event("start", start_details(name, tail));
  int code = 0;
  try {
    dos_enter_program(1, argv);
    std::string_view rest = tail;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.size() >= 2 && rest[0] == '/' && (rest[1] == 'C' || rest[1] == 'c')) {
      rest.remove_prefix(2);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      code = run_interpreter_line(rest);
    } else {
      code = run_interactive_interpreter();
    }
  } catch (const ProgramEnded& ended) {
    code = ended.exit_code;  // Ctrl-Break or a critical abort ends the interpreter, not its caller
  }
  dos_leave_program(code);
  clean_up_after(level, blocks.psp);
  log_event("exit", std::to_string(code));
  dos.last_exit_code = static_cast<uint8_t>(code);
  dos.last_exit_type = dos.ending_type;
  dos.ending_type = 0;
  exit_code = code;
  return kDosOk;
}

}  // namespace

uint16_t exec_program(const std::string& host_path, const std::string& dos_path, std::string_view shown_name,
                      std::string_view tail, int& exit_code) {
  ProgramBlocks blocks;
  if (allocate_program_blocks(dos_path, kImageParagraphs, blocks) != kDosOk) return kDosNoMemory;
  DosState& dos = machine().dos;
  const uint8_t level = dos.program_count;
  hand_off(blocks, tail);
  std::vector<std::string> argv = {dos_path};
  for (std::string& word : split_words(tail)) argv.push_back(std::move(word));
  log_event("start", start_details(shown_name, tail));
  const int code = run_child_process(host_path, argv);
  clean_up_after(level, blocks.psp);
  log_event("exit", std::to_string(code));
  if (code < 0) return 11;  // invalid format: the host could not start it
  dos.last_exit_code = static_cast<uint8_t>(code);
  dos.last_exit_type = dos.ending_type;
  dos.ending_type = 0;
  exit_code = code;
  return kDosOk;
}

uint16_t exec_service(std::string_view dos_name, std::string_view tail, int& exit_code) {
  if (is_interpreter_name(dos_name)) return run_interpreter_here(dos_name, tail, exit_code);
  HostPath found;
  DosPath parsed;
  if (const uint16_t error = resolve_dos_path(machine().dos, dos_name, found, &parsed)) return error;
  if (!found.exists || !found.is_regular) return kDosFileNotFound;
  if (access(found.host.c_str(), X_OK) != 0) return 11;
  return exec_program(found.host, dos_path_text(parsed), dos_name, tail, exit_code);
}

int start_first_program(const std::string& host_path, const std::vector<std::string>& args) {
  const DosState& dos = machine().dos;
  const std::size_t slash = host_path.rfind('/');
  const std::string base = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  std::string dos_path = "C:\\" + base;
  char real[4096];
  if (realpath(host_path.c_str(), real)) {
    // Its DOS path when it lies in the folder of drive C: (names as the host has them).
    const std::string root = dos.drives[2].host_root;
    const std::string path = real;
    if (dos.drives[2].mapped && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
        path[root.size()] == '/') {
      dos_path = "C:" + path.substr(root.size());
      for (char& c : dos_path) c = c == '/' ? '\\' : c;
    }
  }
  for (char& c : dos_path) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  std::string tail;
  for (const std::string& a : args) tail += " " + a;
  if (tail.size() > 126) tail.resize(126);
  int code = 0;
  const uint16_t error = exec_program(host_path, dos_path, base, tail, code);
  if (error == kDosNoMemory) {
    console_write(kStderr, "Program too big to fit in memory\r\n");
    return 255;
  }
  return error ? 255 : code;
}

}  // namespace pc

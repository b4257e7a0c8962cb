// SPDX-License-Identifier: MIT
// Exec (4B00h): a program file of a drive names a module of this executable, which runs as a call
// on the machine's thread while its parent waits. The parent allocates the child's environment and
// image blocks and leaves them in the machine's DOS state for the child's dos_enter_program; when
// the child ends, however it ends, DOS gives back what it held: its files, whatever it left in the
// arena, its hooked vectors. The command interpreter (COMSPEC's \COMMAND.COM, or any name ending
// in COMMAND.COM) is part of the platform: it runs in a block of its own, as a nested program.
#include "platform/dos/exec.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "formats/program_file.h"
#include "platform/dos/arena.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/events.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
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
  DosState& dos = dos_state(machine());
  dos.exec_pending = 1;
  dos.exec_psp = blocks.psp;
  dos.exec_environment = blocks.environment;
  dos.exec_parent_psp = current_program().psp;
  std::memset(dos.exec_tail, 0, sizeof dos.exec_tail);
  std::memcpy(dos.exec_tail, tail.data(), std::min<std::size_t>(tail.size(), 126));
}

// After a child: the programs above this level are gone, and so is what they held. Its exit code
// and how it ended are what function 4Dh answers next.
void clean_up_after(uint8_t level, uint16_t psp, int code) {
  MachineState& m = machine();
  DosState& dos = dos_state(m);
  dos.exec_pending = 0;
  if (dos.program_count > level) dos.program_count = level;
  arena_free_owned(m.memory, dos, psp);
  arena_free_orphans(m.memory, dos);
  log_event("exit", std::to_string(code));
  dos.last_exit_code = static_cast<uint8_t>(code);
  dos.last_exit_type = dos.ending_type;
  dos.ending_type = 0;
}

uint16_t run_interpreter_here(std::string_view name, std::string_view tail, int& exit_code) {
  ProgramBlocks blocks;
  if (allocate_program_blocks(name, kInterpreterParagraphs, blocks) != kDosOk) return kDosNoMemory;
  DosState& dos = dos_state(machine());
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
      code = run_interactive_interpreter(rest);
    }
  } catch (const ProgramEnded& ended) {
    code = ended.exit_code;  // Ctrl-Break or a critical abort ends the interpreter, not its caller
  }
  dos_leave_program(code);
  clean_up_after(level, blocks.psp, code);
  exit_code = code;
  return kDosOk;
}

// Runs a module as the child whose blocks hand_off left, and waits for it.
int run_child_module(const ProgramModule& module, const std::string& dos_path, std::string_view tail) {
  std::vector<std::string> argv = {dos_path};
  for (std::string& word : split_words(tail)) argv.push_back(std::move(word));
  return run_program_module(module, argv);
}

uint16_t exec_module(const ProgramModule& module, const std::string& dos_path, std::string_view shown_name,
                     std::string_view tail, int& exit_code) {
  ProgramBlocks blocks;
  if (allocate_program_blocks(dos_path, kImageParagraphs, blocks) != kDosOk) return kDosNoMemory;
  DosState& dos = dos_state(machine());
  const uint8_t level = dos.program_count;
  hand_off(blocks, tail);
  log_event("start", start_details(shown_name, tail));
  exit_code = run_child_module(module, dos_path, tail);
  clean_up_after(level, blocks.psp, exit_code);
  return kDosOk;
}

void say_on_stderr(const std::string& text) {
  (void)!write(2, text.data(), text.size());
}

}  // namespace

int run_program_module(const ProgramModule& module, const std::vector<std::string>& argv) {
  const ProgramFrame frame;
  push_dos_process();
  std::vector<std::string> words = argv.empty() ? std::vector<std::string>{std::string(module.name)} : argv;
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  int code = 0;
  try {
    dos_enter_program(argc, args.data());
    code = module.entry(argc, args.data()) & 0xFF;
  } catch (const ProgramEnded& ended) {
    code = ended.exit_code;
  } catch (const std::exception& e) {
    // A fault of the host under the program (memory, say) ends it as a crash ended a DOS program:
    // its parent goes on.
    say_on_stderr("pc: " + std::string(module.name) + " ended by an error: " + e.what() + "\n");
    dos_state(machine()).ended_abnormally = 1;
    code = 255;
  }
  set_program_ending(true);
  set_interrupt_flag(false);
  try {
    flush_program_devices();
    dos_leave_program(code);
  } catch (const ProgramEnded&) {
    // Ending twice (a stray access while closing files) keeps the first exit code.
  }
  pop_dos_process();
  return code;
}

const ProgramModule* program_file_module(const std::string& host_path) {
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  uint8_t head[formats::kProgramFileHeader];
  std::size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = read(fd, head + got, sizeof head - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  const std::optional<std::string> name = formats::program_file_module({head, got});
  return name ? find_program_module(*name) : nullptr;
}

uint16_t exec_service(std::string_view dos_name, std::string_view tail, int& exit_code) {
  if (is_interpreter_name(dos_name)) return run_interpreter_here(dos_name, tail, exit_code);
  HostPath found;
  DosPath parsed;
  if (const uint16_t error = resolve_dos_path(dos_state(machine()), dos_name, found, &parsed)) return error;
  if (!found.exists || !found.is_regular) return kDosFileNotFound;
  const ProgramModule* module = program_file_module(found.host);
  if (module == nullptr) return kDosInvalidFormat;  // no module of ours (a host executable is never run)
  return exec_module(*module, dos_path_text(parsed), dos_name, tail, exit_code);
}

std::string first_program_dos_path(const std::string& host_path) {
  const DosState& dos = dos_state(machine());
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
  return dos_path;
}

int start_first_program(const ProgramModule& module, const std::string& dos_path, const std::string& shown,
                        const std::vector<std::string>& args) {
  std::string tail;
  for (const std::string& a : args) tail += " " + a;
  if (tail.size() > 126) tail.resize(126);
  int code = 0;
  const uint16_t error = exec_module(module, dos_path, shown, tail, code);
  if (error == kDosNoMemory) {
    console_write(kStderr, "Program too big to fit in memory\r\n");
    return 255;
  }
  return error ? 255 : code;
}

}  // namespace pc

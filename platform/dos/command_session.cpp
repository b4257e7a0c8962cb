// SPDX-License-Identifier: MIT
// The interpreter's built-ins of the session: CLS, ECHO, CD, drive changes, SET, PATH, PROMPT, VER,
// MORE and HELP.
#include <string>
#include <vector>

#include "platform/dos/command_internal.h"
#include "platform/dos/command_words.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/exec.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

uint8_t screen_columns() {
  const uint8_t columns = machine().memory[0x44A];
  return columns ? columns : 80;
}

uint8_t screen_rows() {
  return static_cast<uint8_t>((machine().memory[0x484] ? machine().memory[0x484] : 24) + 1);
}

// Standard input to its end (a redirected file, or lines typed until Ctrl+Z).
std::string all_input() {
  std::string text;
  uint8_t buffer[512];
  if (dos_process().input_fd >= 0) {
    while (const std::size_t got = console_read_redirected(buffer, sizeof buffer).value_or(0))
      text.append(reinterpret_cast<const char*>(buffer), got);
    return text;
  }
  for (;;) {
    const std::string line = console_read_line(127);
    const std::size_t end = line.find('\x1A');
    text += line.substr(0, end);
    if (end != std::string::npos) return text;
    text += "\r\n";
  }
}

// A key from the keyboard itself, even while standard input is a file (as MORE asks).
uint8_t keyboard_key() {
  DosProcess& d = dos_process();
  const int input = d.input_fd;
  d.input_fd = -1;
  uint8_t key = 0;
  try {
    key = wait_for_key();
  } catch (...) {
    d.input_fd = input;
    throw;
  }
  d.input_fd = input;
  return key;
}

bool output_is_screen() {
  return dos_process().output_fd < 0;
}

}  // namespace

void say(std::string_view text) {
  console_write(kStdout, text);
}

std::string current_directory_text(uint8_t drive) {
  std::string cwd;
  dos_get_cwd(static_cast<uint8_t>(drive + 1), cwd);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + cwd;
}

uint8_t wait_for_key() {
  uint8_t key = console_read_char(false, true);
  if (key == 0) console_read_char(false, true);  // the scan code of an extended key
  return key;
}

void pause_for_key() {
  say("Press any key to continue . . .");
  keyboard_key();
  say("\r\n");
}

void run_cls() {
  Registers r;
  r.ax = 0x0600;  // scroll the whole window: a blank screen
  r.bx = 0x0700;
  r.cx = 0;
  r.dx = static_cast<uint16_t>(((screen_rows() - 1) << 8) | (screen_columns() - 1));
  int86(0x10, r);
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = 0;
  int86(0x10, r);
}

void run_echo(std::string_view rest) {
  const std::string word = upper(trim(rest));
  if (word.empty() && (rest.empty() || rest.front() == ' ')) {
    say(batch_echo() ? "ECHO is on\r\n" : "ECHO is off\r\n");
    return;
  }
  if (word == "ON" || word == "OFF") {
    set_batch_echo(word == "ON");
    return;
  }
  // "echo." and "echo text": the character after ECHO only separates.
  say(rest.substr(1));
  say("\r\n");
}

void run_cd(std::string_view arguments) {
  const std::vector<std::string> words = argument_words(arguments);
  if (words.empty()) {
    say(current_directory_text(dos_state(machine()).current_drive) + "\r\n");
    return;
  }
  const std::string& target = words[0];
  if (target.size() == 2 && target[1] == ':') {
    const auto drive = static_cast<uint8_t>((target[0] & ~0x20) - 'A');
    if (!drive_mapped(dos_state(machine()), drive)) {
      say(kInvalidDrive);
      return;
    }
    say(current_directory_text(drive) + "\r\n");
    return;
  }
  if (dos_chdir(target) != kDosOk) say("Invalid directory\r\n");
}

void run_drive_change(const std::string& name) {
  const auto drive = static_cast<uint8_t>(name[0] - 'A');
  if (name[0] < 'A' || name[0] > 'Z' || !drive_mapped(dos_state(machine()), drive)) {
    say(kInvalidDrive);
    return;
  }
  dos_set_drive(drive);
}

void run_set(std::string_view arguments) {
  arguments = trim(arguments);
  if (arguments.empty()) {
    for (const std::string& entry : environment_strings()) say(entry + "\r\n");
    return;
  }
  const std::size_t equals = arguments.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    say("Syntax error\r\n");
    return;
  }
  if (!dos_set_environment(upper(trim(arguments.substr(0, equals))), arguments.substr(equals + 1))) {
    say("Out of environment space\r\n");
  }
}

void run_path(std::string_view arguments) {
  arguments = trim(arguments);
  if (!arguments.empty() && arguments.front() == '=') arguments = trim(arguments.substr(1));
  if (arguments.empty()) {
    const std::optional<std::string> path = dos_getenv("PATH");
    say(path && !path->empty() ? "PATH=" + *path + "\r\n" : "No Path\r\n");
    return;
  }
  if (!dos_set_environment("PATH", arguments == ";" ? "" : upper(arguments)))
    say("Out of environment space\r\n");
}

void run_prompt(std::string_view arguments) {
  arguments = trim(arguments);
  if (!arguments.empty() && arguments.front() == '=') arguments = arguments.substr(1);
  if (!dos_set_environment("PROMPT", arguments)) say("Out of environment space\r\n");
}

// VER: the version that function 30h reports.
void run_ver() {
  Registers r;
  r.ax = 0x3000;
  int86(0x21, r);
  say("\r\nDOS Version " + std::to_string(r.al()) + "." + (r.ah() < 10 ? "0" : "") + std::to_string(r.ah()) +
      "\r\n");
}

// MORE: standard input a screenful at a time, "-- More --" and a key between screenfuls (when the
// output is the screen).
void run_more() {
  const std::string text = all_input();
  const unsigned columns = screen_columns(), page = screen_rows() - 1u;
  unsigned rows = 0, column = 0;
  std::string pending;
  for (const char c : text) {
    if (c == 0x1A) break;
    pending += c;
    if (c == '\n' || (c != '\r' && ++column >= columns)) {
      column = 0;
      if (++rows < page || !output_is_screen()) continue;
      say(pending);
      pending.clear();
      say("-- More --");
      keyboard_key();
      say("\r\n");
      rows = 0;
    }
  }
  say(pending);
}

void run_help() {
  say("Commands of this DOS prompt:\r\n"
      "  CD, CHDIR   show or change the directory  MD, MKDIR   make a directory\r\n"
      "  CLS         clear the screen              RD, RMDIR   remove a directory\r\n"
      "  COPY        copy files (A+B joins)        REN, RENAME rename files\r\n"
      "  DEL, ERASE  delete files                  TYPE        show a text file\r\n"
      "  DIR         list files (/W, /P)           MORE        show input by pages\r\n"
      "  ECHO        show a line; ON, OFF          VER         the DOS version\r\n"
      "  SET         the environment               PATH        where programs are\r\n"
      "  PROMPT      the prompt ($P$G)             EXIT        leave the prompt\r\n"
      "  D:          change the drive              HELP        this list\r\n"
      "  In batch files: REM, PAUSE, GOTO, IF, CALL, SHIFT, %0-%9.\r\n"
      "  Redirection: > FILE, >> FILE, < FILE, and | MORE.\r\n");
  // The programs of the current directory: the issue's, and any batch files.
  std::string programs;
  unsigned count = 0;
  FindData found;
  for (uint16_t e = dos_find_first("*.*", 0, found); e == kDosOk; e = dos_find_next(found)) {
    const std::string name = found.name;
    const std::size_t dot = name.find('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    if (ext != ".EXE" && ext != ".COM" && ext != ".BAT") continue;
    HostPath host;
    if (ext != ".BAT" && (resolve_dos_path(dos_state(machine()), name, host) != kDosOk ||
                          program_file_module(host.host) == nullptr)) {
      continue;
    }
    std::string entry = "  " + name.substr(0, dot);
    entry.resize(14, ' ');  // five to a line
    programs += entry;
    if (++count % 5 == 0) programs += "\r\n";
  }
  if (count % 5 != 0) programs += "\r\n";
  if (count > 0) say("Programs here (type the name):\r\n" + programs);
}

}  // namespace pc

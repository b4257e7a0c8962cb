// SPDX-License-Identifier: MIT
#include "platform/dos/command_interpreter.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/exec.h"
#include "platform/machine/events.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

void say(std::string_view text) {
  console_write(kStdout, text);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

std::string_view trim_left(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view trim(std::string_view text) {
  text = trim_left(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The words of a built-in's arguments; options (/W, /P) are dropped.
std::vector<std::string> argument_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '/') {
      if (!word.empty() && word.front() != '/') words.push_back(word);
      word.clear();
      if (c == '/') word = "/";
      continue;
    }
    word += c;
  }
  if (!word.empty() && word.front() != '/') words.push_back(word);
  return words;
}

std::string current_directory_text(uint8_t drive) {
  std::string cwd;
  dos_get_cwd(static_cast<uint8_t>(drive + 1), cwd);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + cwd;
}

// ---- dir ----------------------------------------------------------------------------------

std::string date_text(uint16_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%02u", (date >> 5) & 0x0F, date & 0x1F,
                ((date >> 9) + 80) % 100);
  return text;
}

std::string time_text(uint16_t time) {
  const unsigned hour = time >> 11, minute = (time >> 5) & 0x3F;
  const unsigned twelve = hour % 12 == 0 ? 12 : hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2u:%02u%c", twelve, minute, hour < 12 ? 'a' : 'p');
  return text;
}

std::string dir_line(const FindData& found) {
  const std::string name = found.name;
  const std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (name == "." || name == "..") {
    base = name;
    ext.clear();
  }
  char size[16];
  if (found.attributes & kAttrDirectory) {
    std::snprintf(size, sizeof size, "%-10s", " <DIR>");
  } else {
    std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(found.size));
  }
  char line[80];
  std::snprintf(line, sizeof line, "%-8s %-3s%s %s  %s\r\n", base.c_str(), ext.c_str(), size,
                date_text(found.date).c_str(), time_text(found.time).c_str());
  return line;
}

unsigned long bytes_free(uint8_t drive) {
  Registers r;
  r.ax = 0x3600;
  r.set_dl(static_cast<uint8_t>(drive + 1));
  int86(0x21, r);
  if (r.ax == 0xFFFF) return 0;
  const unsigned long long total = static_cast<unsigned long long>(r.ax) * r.bx * r.cx;
  return static_cast<unsigned long>(std::min<unsigned long long>(total, 2147483647ull));
}

// What dir lists: a folder (all its entries) or a pattern; "dir NAME" means NAME.*.
void run_dir(std::string_view arguments) {
  const std::vector<std::string> words = argument_words(arguments);
  std::string target = words.empty() ? "" : words[0];
  DosState& dos = dos_state(machine());
  uint8_t drive = dos.current_drive;
  if (target.size() >= 2 && target[1] == ':') {
    const char letter = static_cast<char>(target[0] & ~0x20);
    drive = static_cast<uint8_t>(letter - 'A');
    if (letter < 'A' || letter > 'Z' || !drive_mapped(dos, drive)) {
      say("Invalid drive specified\r\n");
      return;
    }
  }
  DosPath folder;
  std::string pattern;
  const std::string_view after_drive =
      target.size() >= 2 && target[1] == ':' ? std::string_view(target).substr(2) : target;
  if (after_drive.empty() || after_drive.back() == '\\' || after_drive.back() == '/') {
    pattern = target + "*.*";
  } else {
    std::string host_dir;
    DosPath as_folder;
    if (parse_dos_path(dos, target, as_folder) == kDosOk &&
        resolve_dos_directory(dos, as_folder, host_dir) == kDosOk) {
      pattern = target + "\\*.*";
    } else {
      const std::size_t slash = target.find_last_of("\\/:");
      const std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
      pattern = last.find('.') == std::string::npos ? target + ".*" : target;
    }
  }
  if (parse_dos_path(dos, pattern, folder, true) != kDosOk || folder.parts.empty()) {
    say("Path not found\r\n");
    return;
  }
  folder.parts.pop_back();
  say("\r\n Volume in drive ");
  say(std::string(1, static_cast<char>('A' + drive)));
  say(" has no label\r\n Directory of ");
  say(dos_path_text(folder));
  say("\r\n\r\n");
  FindData found;
  unsigned count = 0;
  unsigned long total = 0;
  uint16_t error = dos_find_first(pattern, kAttrDirectory, found);
  if (error == kDosPathNotFound) {
    say("Path not found\r\n");
    return;
  }
  for (; error == kDosOk; error = dos_find_next(found)) {
    say(dir_line(found));
    ++count;
    if (!(found.attributes & kAttrDirectory)) total += found.size;
  }
  if (count == 0) {
    say("File not found\r\n");
    return;
  }
  char line[80];
  std::snprintf(line, sizeof line, "%9u file(s)%11lu bytes\r\n", count, total);
  say(line);
  std::snprintf(line, sizeof line, "%28lu bytes free\r\n", bytes_free(folder.drive));
  say(line);
}

// ---- other built-ins ----------------------------------------------------------------------

void run_cls() {
  const uint8_t columns = machine().memory[0x44A] ? machine().memory[0x44A] : 80;
  const uint8_t rows = machine().memory[0x484] ? machine().memory[0x484] : 24;
  Registers r;
  r.ax = 0x0600;  // scroll the whole window: a blank screen
  r.bx = 0x0700;
  r.cx = 0;
  r.dx = static_cast<uint16_t>((rows << 8) | (columns - 1));
  int86(0x10, r);
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = 0;
  int86(0x10, r);
}

void run_echo(std::string_view rest) {
  if (rest.empty()) {
    say("ECHO is on\r\n");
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
    const uint8_t drive = static_cast<uint8_t>((target[0] & ~0x20) - 'A');
    if (!drive_mapped(dos_state(machine()), drive)) {
      say("Invalid drive specified\r\n");
      return;
    }
    say(current_directory_text(drive) + "\r\n");
    return;
  }
  if (dos_chdir(target) != kDosOk) say("Invalid directory\r\n");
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
  if (!dos_set_environment(trim(arguments.substr(0, equals)), arguments.substr(equals + 1))) {
    say("Out of environment space\r\n");
  }
}

// ---- programs -----------------------------------------------------------------------------

// TYPE: a file's bytes to the screen, up to its end or an end-of-file mark (1Ah).
void run_type(std::string_view arguments) {
  const std::vector<std::string> words = argument_words(arguments);
  if (words.empty()) {
    say("Required parameter missing\r\n");
    return;
  }
  uint16_t handle = 0;
  const uint16_t error = dos_open(words[0], 0, handle);
  if (error == kDosPathNotFound) {
    say("Path not found\r\n");
    return;
  }
  if (error != kDosOk) {
    say("File not found - " + upper(words[0]) + "\r\n");
    return;
  }
  uint8_t buffer[512];
  for (;;) {
    uint16_t got = 0;
    if (dos_read(handle, buffer, sizeof buffer, got) != kDosOk || got == 0) break;
    std::size_t shown = 0;
    while (shown < got && buffer[shown] != 0x1A) ++shown;
    console_write(kStdout, buffer, shown);
    if (shown < got) break;
  }
  dos_close(handle);
}

// VER: the version that function 30h reports.
void run_ver() {
  Registers r;
  r.ax = 0x3000;
  int86(0x21, r);
  say("\r\nDOS Version " + std::to_string(r.al()) + "." + (r.ah() < 10 ? "0" : "") + std::to_string(r.ah()) +
      "\r\n");
}

// COMMAND and COMMAND.COM (with or without a path) name this interpreter: "command /c dir" runs
// a nested one, as DOS does, whether or not a file of that name lies on the drive.
bool names_interpreter(const std::string& name) {
  const std::string u = upper(name);
  const std::size_t slash = u.find_last_of("\\/:");
  const std::string last = slash == std::string::npos ? u : u.substr(slash + 1);
  return last == "COMMAND" || last == "COMMAND.COM";
}

bool is_program_file(const std::string& dos_name) {
  HostPath found;
  if (resolve_dos_path(dos_state(machine()), dos_name, found) != kDosOk) return false;
  return found.is_regular && program_file_module(found.host) != nullptr;
}

// The program a command names: as typed (with the extension found appended), in the current
// directory and then in each PATH folder; empty when there is none.
std::string find_program(const std::string& name) {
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
  for (const std::string& c : candidates) {
    if (is_program_file(c)) return c;
  }
  if (slash != std::string::npos) return "";
  const std::optional<std::string> path = dos_getenv("PATH");
  if (!path) return "";
  std::string_view entries = *path;
  while (!entries.empty()) {
    const std::size_t semicolon = entries.find(';');
    std::string entry(trim(entries.substr(0, semicolon)));
    entries = semicolon == std::string_view::npos ? std::string_view() : entries.substr(semicolon + 1);
    if (entry.empty()) continue;
    if (entry.back() != '\\' && entry.back() != '/') entry += '\\';
    for (const std::string& c : candidates) {
      if (is_program_file(entry + c)) return entry + c;
    }
  }
  return "";
}

int run_program(const std::string& name, std::string_view tail) {
  const std::string program = names_interpreter(name) ? std::string("\\COMMAND.COM") : find_program(name);
  if (program.empty()) {
    say("Bad command or file name\r\n");
    dos_process().interpreter_ran_nothing = true;
    return 0;
  }
  int code = 0;
  const uint16_t error = dos_exec(program, tail, code);
  if (error == kDosNoMemory) {
    say("Program too big to fit in memory\r\n");
    return 0;
  }
  if (error) {
    say("Bad command or file name\r\n");
    dos_process().interpreter_ran_nothing = true;
    return 0;
  }
  return code;
}

bool is_name_end(char c) {
  return c == ' ' || c == '\t' || c == '/' || c == ';' || c == '=' || c == ',' || c == '+' || c == '<' ||
         c == '>' || c == '|';
}

int run_line(std::string_view line, bool& exit_requested) {
  line = trim(line);
  if (line.empty()) return 0;
  std::size_t end = 0;
  while (end < line.size() && !is_name_end(line[end])) ++end;
  std::string name = upper(line.substr(0, end));
  std::string_view rest = line.substr(end);
  // "cd\" and "cd.." need no blank; neither does "dir\pics" or "echo.".
  for (const char* builtin : {"CD", "CHDIR", "DIR", "ECHO"}) {
    const std::string b = builtin;
    if (name.size() > b.size() && name.compare(0, b.size(), b) == 0 &&
        (name[b.size()] == '\\' || name[b.size()] == '.')) {
      rest = line.substr(b.size());
      name = b;
    }
  }
  if (name.size() == 2 && name[1] == ':' && rest.empty()) {
    const uint8_t drive = static_cast<uint8_t>(name[0] - 'A');
    if (name[0] < 'A' || name[0] > 'Z' || !drive_mapped(dos_state(machine()), drive)) {
      say("Invalid drive specified\r\n");
    } else {
      dos_set_drive(drive);
    }
    return 0;
  }
  if (name == "DIR") {
    run_dir(rest);
    return 0;
  }
  if (name == "CLS") {
    run_cls();
    return 0;
  }
  if (name == "ECHO") {
    run_echo(rest);
    return 0;
  }
  if (name == "CD" || name == "CHDIR") {
    run_cd(rest);
    return 0;
  }
  if (name == "SET") {
    run_set(rest);
    return 0;
  }
  if (name == "TYPE") {
    run_type(rest);
    return 0;
  }
  if (name == "VER") {
    run_ver();
    return 0;
  }
  if (name == "EXIT") {
    exit_requested = true;
    return 0;
  }
  return run_program(std::string(line.substr(0, end)), rest);
}

}  // namespace

int run_interpreter_line(std::string_view line) {
  log_event("command", line);
  dos_process().interpreter_ran_nothing = false;
  bool exit_requested = false;
  return run_line(line, exit_requested);
}

bool last_line_ran_nothing() {
  return dos_process().interpreter_ran_nothing;
}

namespace {

// At the prompt Ctrl+C only drops the line typed so far.
void ignore_break(Registers&) {}

// "/K LINE": the line first, as if typed at the prompt, but without the prompt before it.
std::string_view first_line_of(std::string_view tail) {
  tail = trim(tail);
  if (tail.size() < 2 || tail[0] != '/' || (tail[1] != 'K' && tail[1] != 'k')) return {};
  return trim(tail.substr(2));
}

}  // namespace

int run_interactive_interpreter(std::string_view tail) {
  const InterruptHandler saved = getvect(0x23);
  setvect(0x23, ignore_break);
  try {
    const std::string_view first = first_line_of(tail);
    if (!first.empty()) {
      log_event("command", first);
      bool exit_requested = false;
      setvect(0x23, saved);
      run_line(first, exit_requested);
      setvect(0x23, ignore_break);
      if (exit_requested) {
        setvect(0x23, saved);
        return 0;
      }
    }
    for (;;) {
      say("\r\n" + current_directory_text(dos_state(machine()).current_drive) + ">");
      const std::string line = console_read_line(127);
      log_event("command", line);
      bool exit_requested = false;
      setvect(0x23, saved);  // a program or built-in may be broken off as DOS allows
      run_line(line, exit_requested);
      setvect(0x23, ignore_break);
      if (exit_requested) break;
    }
  } catch (...) {
    setvect(0x23, saved);
    throw;
  }
  setvect(0x23, saved);
  return 0;
}

}  // namespace pc

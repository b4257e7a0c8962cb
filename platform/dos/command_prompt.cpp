// SPDX-License-Identifier: MIT
// The prompt's text, as PROMPT sets it: $P the drive and folder, $G >, $L <, $B |, $Q =, $$ $,
// $N the drive, $T the time, $D the date, $V the version, $_ a new line, $E Esc, $H a backspace.
// Without PROMPT it is $P$G ("C:\>"). And the prompt itself: lines from the keyboard until EXIT,
// in colours that can be read whatever the last program left on the screen.
#include <cstdio>
#include <string>

#include "platform/dos/command_internal.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/command_words.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/events.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

std::string time_text() {
  const DosTime t = dos_get_time();
  char text[24];
  std::snprintf(text, sizeof text, "%2u:%02u:%02u.%02u", t.hour, t.minute, t.second, t.hundredths);
  return text;
}

std::string date_text() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const DosDate d = dos_get_date();
  char text[32];
  std::snprintf(text, sizeof text, "%s %02u-%02u-%04u", kDays[d.weekday % 7], d.month, d.day, d.year);
  return text;
}

std::string code_text(char code) {
  switch (code & ~0x20) {
    case 'P':
      return current_directory_text(dos_state(machine()).current_drive);
    case 'G':
      return ">";
    case 'L':
      return "<";
    case 'B':
      return "|";
    case 'Q':
      return "=";
    case 'N':
      return std::string(1, static_cast<char>('A' + dos_state(machine()).current_drive));
    case 'T':
      return time_text();
    case 'D':
      return date_text();
    case 'V':
      return "DOS Version 5.00";
    case 'E':
      return "\x1B";
    case 'H':
      return "\b \b";
    default:
      break;
  }
  if (code == '$') return "$";
  if (code == '_') return "\r\n";
  return "";
}

}  // namespace

std::string prompt_text() {
  const std::optional<std::string> format = dos_getenv("PROMPT");
  const std::string pattern = format && !format->empty() ? *format : "$P$G";
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '$') {
      out += pattern[i];
    } else if (i + 1 < pattern.size()) {
      out += code_text(pattern[++i]);
    }
  }
  return out;
}

namespace {

// Ctrl+Break or Ctrl+C while the prompt or a built-in runs: ^C and a new prompt.
struct PromptBroken {};

// The innermost prompt: its program and the break handler it found.
struct PromptFrame {
  uint16_t psp = 0;
  InterruptHandler outer_break = nullptr;
};
PromptFrame prompt_frame;

// The prompt's int 23h: the interpreter's own work is broken off back to the prompt; a program it
// started (which kept this handler) ends as DOS's handler ends it.
void break_to_prompt(Registers& r) {
  if (current_program().psp != prompt_frame.psp && prompt_frame.outer_break)
    return prompt_frame.outer_break(r);
  echo_break();
  break_handled();
  throw PromptBroken{};
}

// "/K LINE": the line first, as if typed at the prompt, but without the prompt before it.
std::string_view first_line_of(std::string_view tail) {
  tail = trim(tail);
  if (tail.size() < 2 || tail[0] != '/' || (tail[1] != 'K' && tail[1] != 'k')) return {};
  return trim(tail.substr(2));
}

// Runs a line, broken off by Ctrl+Break back to the prompt. True when it was EXIT.
bool run_prompt_line(std::string_view line) {
  bool exit_requested = false;
  try {
    run_command(line, exit_requested);
  } catch (const PromptBroken&) {
  }
  return exit_requested;
}

int prompt_loop(std::string_view first) {
  if (!first.empty()) {
    log_event("command", first);
    if (run_prompt_line(first)) return 0;
  }
  for (;;) {
    std::string line;
    try {
      if (batch_echo()) say("\r\n" + prompt_text());
      line = console_read_line(127);
    } catch (const PromptBroken&) {
      continue;
    }
    log_event("command", line);
    if (run_prompt_line(line)) return 0;
  }
}

}  // namespace

int run_interactive_interpreter(std::string_view tail) {
  DosProcess& d = dos_process();
  const bool legible = d.legible_console;
  const PromptFrame outer = prompt_frame;
  prompt_frame = {current_program().psp, getvect(0x23)};
  d.legible_console = true;
  setvect(0x23, break_to_prompt);
  const auto restore = [&] {
    setvect(0x23, prompt_frame.outer_break);
    prompt_frame = outer;
    dos_process().legible_console = legible;
  };
  int code = 0;
  try {
    code = prompt_loop(first_line_of(tail));
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return code;
}

int run_startup_interpreter() {
  HostPath found;
  std::string tail;
  if (resolve_dos_path(dos_state(machine()), "C:\\AUTOEXEC.BAT", found) == kDosOk && found.exists &&
      found.is_regular)
    tail = "/K C:\\AUTOEXEC.BAT";
  return run_interactive_interpreter(tail);
}

}  // namespace pc

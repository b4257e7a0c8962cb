// SPDX-License-Identifier: MIT
// Batch files: NAME.BAT's lines run one by one, with %0-%9 (SHIFT moves them), %% and %NAME% of the
// environment, ECHO ON/OFF and @, REM, PAUSE, labels and GOTO, IF [NOT] EXIST / ERRORLEVEL / ==,
// CALL. A batch file started from another without CALL takes its place, as in DOS.
#include <string>
#include <vector>

#include "platform/dos/command_internal.h"
#include "platform/dos/command_words.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

struct Batch {
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::vector<std::string> arguments;  // %0 is the name as typed
  std::size_t shifted = 0;
  bool replaced = false;  // another batch file took its place
};

Batch* innermost = nullptr;
bool echo_on = true;

// The file's lines (CR LF or LF), up to an end-of-file mark; false when it cannot be read.
bool read_lines(const std::string& path, std::vector<std::string>& lines) {
  uint16_t handle = 0;
  if (dos_open(path, kOpenRead, handle) != kDosOk) return false;
  std::string text;
  uint8_t buffer[1024];
  for (;;) {
    uint16_t got = 0;
    if (dos_read(handle, buffer, sizeof buffer, got) != kDosOk || got == 0) break;
    text.append(reinterpret_cast<const char*>(buffer), got);
  }
  dos_close(handle);
  text = text.substr(0, text.find('\x1A'));
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return true;
}

std::string argument(const Batch& batch, std::size_t n) {
  const std::size_t i = n + batch.shifted;
  return i < batch.arguments.size() ? batch.arguments[i] : "";
}

// %0-%9, %% and %NAME% put in.
std::string expanded(const Batch& batch, const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      out += argument(batch, static_cast<std::size_t>(next - '0'));
      ++i;
    } else if (const std::size_t end = line.find('%', i + 1); end != std::string::npos) {
      out += dos_getenv(upper(line.substr(i + 1, end - i - 1))).value_or("");
      i = end;
    }
  }
  return out;
}

// The label of a ":LABEL" line, upper case and at most 8 characters.
std::string label_of(std::string_view text) {
  text = trim(text);
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  return upper(text.substr(0, std::min<std::size_t>(end, 8)));
}

void run_lines(Batch& batch, bool& exit_requested) {
  while (batch.next < batch.lines.size() && !batch.replaced && !exit_requested) {
    std::string line = expanded(batch, std::string(trim(batch.lines[batch.next++])));
    if (line.empty() || line.front() == ':') continue;
    const bool quiet = line.front() == '@';
    if (quiet) line = std::string(trim(std::string_view(line).substr(1)));
    if (echo_on && !quiet) say("\r\n" + prompt_text() + line + "\r\n");
    run_command(line, exit_requested);
  }
}

}  // namespace

int run_batch(const std::string& path, std::string_view tail, bool called) {
  Batch batch;
  if (!read_lines(path, batch.lines)) {
    say("Batch file missing\r\n");
    return 0;
  }
  const std::size_t slash = path.find_last_of("\\/:");
  std::string shown = path.substr(slash == std::string::npos ? 0 : slash + 1);
  shown = shown.substr(0, shown.find('.'));
  batch.arguments.push_back(shown);
  for (std::string& w : argument_words(tail)) batch.arguments.push_back(std::move(w));
  if (innermost && !called) innermost->replaced = true;
  Batch* const outer = innermost;
  const bool top = outer == nullptr;
  innermost = &batch;
  bool exit_requested = false;
  try {
    run_lines(batch, exit_requested);
  } catch (...) {
    innermost = outer;
    if (top) echo_on = true;
    throw;
  }
  innermost = outer;
  if (top) echo_on = true;  // the prompt echoes again once the batch file is done
  return dos_state(machine()).last_exit_code;
}

bool batch_running() {
  return innermost != nullptr;
}

void batch_goto(std::string_view label) {
  if (!innermost) return;
  const std::string wanted = label_of(trim(label).starts_with(":") ? trim(label).substr(1) : trim(label));
  for (std::size_t i = 0; i < innermost->lines.size(); ++i) {
    const std::string_view line = trim(innermost->lines[i]);
    if (!line.empty() && line.front() == ':' && label_of(line.substr(1)) == wanted) {
      innermost->next = i + 1;
      return;
    }
  }
  say("Label not found\r\n");
  innermost->next = innermost->lines.size();
}

void batch_shift() {
  if (innermost) ++innermost->shifted;
}

bool batch_echo() {
  return echo_on;
}

void set_batch_echo(bool on) {
  echo_on = on;
}

// IF [NOT] EXIST NAME COMMAND, IF [NOT] ERRORLEVEL N COMMAND, IF [NOT] A==B COMMAND.
int run_if(std::string_view arguments, bool& exit_requested) {
  std::string_view rest = trim(arguments);
  const auto next_word = [&rest]() {
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    const std::string word(rest.substr(0, end));
    rest = rest.substr(end);
    return word;
  };
  std::string word = next_word();
  const bool negated = upper(word) == "NOT";
  if (negated) word = next_word();
  bool holds = false;
  if (upper(word) == "EXIST") {
    const std::string name = next_word();
    FindData found;
    holds = !name.empty() && dos_find_first(name, 0, found) == kDosOk;
  } else if (upper(word) == "ERRORLEVEL") {
    const std::string number = next_word();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      say("Syntax error\r\n");
      return 0;
    }
    holds = dos_state(machine()).last_exit_code >= std::stoul(number.substr(0, 5));
  } else {
    // "A==B", also with blanks around the "==".
    std::string test = word;
    while (test.find("==") == std::string::npos || test.ends_with("==")) {
      const std::string more = next_word();
      if (more.empty()) break;
      test += more;
    }
    const std::size_t equals = test.find("==");
    if (equals == std::string::npos) {
      say("Syntax error\r\n");
      return 0;
    }
    holds = test.substr(0, equals) == test.substr(equals + 2);
  }
  if (holds == negated || trim(rest).empty()) return 0;
  return run_command(trim(rest), exit_requested);
}

}  // namespace pc

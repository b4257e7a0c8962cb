// SPDX-License-Identifier: MIT
// Script files. A script is read into memory whole, so an error can show its line again with a
// caret under the word that was wrong.
#include "programs/animplay/script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos_api.h"
#include "programs/animplay/entry.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/reports.h"

namespace animplay {

namespace {

constexpr int kMaxErrors = 6;
constexpr std::size_t kMaxToken = 80;
// A script that names itself (or a ring of scripts) would nest without end.
constexpr int kMaxNesting = 8;
int nesting = 0;

int errors_so_far = 0;

struct Token {
  std::string text;
  bool too_long = false;
  int line = 1;
  std::size_t line_start = 0;  // where its line begins in the script
  std::size_t column = 0;      // of its first character in that line
  bool at_end = false;         // no token was left
};

struct Script {
  const char* name = "";
  std::string text;
  std::size_t at = 0;
  int line = 1;
  std::size_t line_start = 0;
  bool has_peeked = false;
  Token peeked;
};

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c < 0x20 || c == 0x7F || c > 0x7E;
}

Token read_token(Script& s) {
  if (s.has_peeked) {
    s.has_peeked = false;
    return s.peeked;
  }
  Token t;
  for (;;) {
    if (s.at >= s.text.size()) {
      t.at_end = true;
      t.line = s.line;
      t.line_start = s.line_start;
      return t;
    }
    const unsigned char c = static_cast<unsigned char>(s.text[s.at]);
    if (c == ';') {
      while (s.at < s.text.size() && s.text[s.at] != '\n') ++s.at;
      continue;
    }
    if (c == '\n') {
      ++s.at;
      ++s.line;
      s.line_start = s.at;
      continue;
    }
    if (is_blank(c)) {
      ++s.at;
      continue;
    }
    break;
  }
  t.line = s.line;
  t.line_start = s.line_start;
  t.column = s.at - s.line_start;
  while (s.at < s.text.size()) {
    const unsigned char c = static_cast<unsigned char>(s.text[s.at]);
    if (is_blank(c) || c == ';') break;
    if (t.text.size() < kMaxToken) {
      t.text += static_cast<char>(c);
    } else {
      t.too_long = true;
    }
    ++s.at;
  }
  return t;
}

// The next token when it is on the same line as `after`; else nothing is taken.
bool token_on_line(Script& s, const Token& after, Token& next) {
  Token t = read_token(s);
  if (!t.at_end && t.line == after.line) {
    next = t;
    return true;
  }
  s.peeked = t;
  s.has_peeked = true;
  return false;
}

void script_error(const Script& s, const Token& t, const char* message) {
  if (errors_so_far == 0) restore();
  ++errors_so_far;
  char head[300];
  std::snprintf(head, sizeof head, "*** %s(%d): %s %s\r\n", s.name, t.line, message,
                t.at_end ? "" : t.text.c_str());
  write_text(pc::kStderr, head);
  std::size_t end = t.line_start;
  while (end < s.text.size() && s.text[end] != '\n' && s.text[end] != '\r') ++end;
  const std::string line = s.text.substr(t.line_start, end - t.line_start) + "\r\n";
  write_text(pc::kStderr, line.c_str());
  char caret[128];
  std::snprintf(caret, sizeof caret, "%*s\r\n", static_cast<int>(std::min<std::size_t>(t.column + 1, 100)),
                "^");
  write_text(pc::kStderr, caret);
  if (errors_so_far >= kMaxErrors) quit_program();
}

bool read_whole_file(const char* name, std::string& text) {
  uint16_t handle = 0;
  if (pc::dos_open(name, pc::kOpenRead, handle) != 0) {
    take_critical_error();
    return false;
  }
  char buffer[512];
  for (;;) {
    uint16_t done = 0;
    if (pc::dos_read(handle, buffer, sizeof buffer, done) != 0 || done == 0) break;
    text.append(buffer, done);
  }
  take_critical_error();
  pc::dos_close(handle);
  return true;
}

}  // namespace

int script_errors() {
  return errors_so_far;
}

void forget_script_errors() {
  errors_so_far = 0;
  nesting = 0;
}

void read_script(const char* name) {
  Script s;
  s.name = name;
  if (!read_whole_file(name, s.text)) message_with_argument("Can't open script file ", name);

  // The first option of file scope on a line that has had no file name after it yet.
  bool file_option_pending = false;
  Token pending_option;
  for (;;) {
    Token t = read_token(s);
    if (file_option_pending && (t.at_end || t.line != pending_option.line)) {
      script_error(s, pending_option, "A file name must follow on the line of");
      file_option_pending = false;
    }
    if (t.at_end) break;
    if (t.too_long) {
      script_error(s, t, "Word too long:");
      continue;
    }
    if (is_number(t.text.c_str())) {
      script_error(s, t, "Number not expected:");
      continue;
    }
    if (const OptionEntry* option = find_option(t.text.c_str()); option != nullptr) {
      bool has_number = false;
      uint16_t number = 0;
      if (option->argument != OptionArgument::none) {
        Token next;
        if (token_on_line(s, t, next)) {
          if (is_number(next.text.c_str()) && !next.too_long) {
            has_number = true;
            number = number_value(next.text.c_str());
          } else if (option->argument == OptionArgument::optional_number) {
            s.peeked = next;
            s.has_peeked = true;
          }
          // A required number that is missing drops the word read in its place.
        }
        if (option->argument == OptionArgument::required_number && !has_number) {
          script_error(s, t, "A number must follow");
          continue;
        }
      }
      if (option->scope == OptionScope::next_file && !file_option_pending) {
        file_option_pending = true;
        pending_option = t;
      }
      apply_option(*option, has_number, number, true);
      continue;
    }
    if (t.text[0] == '@') {
      if (nesting >= kMaxNesting) {
        script_error(s, t, "Scripts nested too deep:");
        continue;
      }
      ++nesting;
      read_script(t.text.c_str() + 1);
      --nesting;
      continue;
    }
    file_option_pending = false;
    add_file_with_settings(t.text.c_str());
  }
  if (errors_so_far > 0) quit_program();
}

}  // namespace animplay

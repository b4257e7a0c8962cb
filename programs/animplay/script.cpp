// SPDX-License-Identifier: MIT
// Script files, read a piece at a time however long they are. An error shows its line again,
// read back from the file where the line began, with a caret under the word that was wrong.

#include "programs/animplay/script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos_api.h"
#include "programs/animplay/entry.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/reports.h"

namespace animplay {

namespace {

constexpr int kMaxErrors = 6;
constexpr std::size_t kMaxToken = 80;
// A script that names itself (or a ring of scripts) would nest without end.
constexpr int kMaxNesting = 8;

struct Token {
  std::string text;
  bool too_long = false;
  int line = 1;
  uint32_t line_start = 0;  // where its line begins in the file
  uint32_t column = 0;      // of its first character in that line
  bool at_end = false;      // no token was left
};

constexpr uint16_t kPieceSize = 512;

struct Script {
  const char* name = "";
  uint16_t handle = 0;
  char piece[kPieceSize];
  uint16_t piece_fill = 0, piece_at = 0;
  uint32_t piece_offset = 0;  // where the piece starts in the file
  bool ended = false;
  int line = 1;
  uint32_t line_start = 0;
  bool has_peeked = false;
  Token peeked;
};

[[noreturn]] void read_failure(const Script& s) {
  pc::dos_close(s.handle);
  (void)take_critical_error();
  named_file_error_report("Disk error while reading file", s.name);
}

// The next piece of the file; a failed read ends the program with its report, never the script.
bool next_piece(Script& s) {
  if (s.ended) return false;
  s.piece_offset += s.piece_fill;
  s.piece_fill = s.piece_at = 0;
  uint16_t done = 0;
  const uint16_t error = pc::dos_read(s.handle, s.piece, kPieceSize, done);
  if (take_critical_error() != 0 || error != 0) read_failure(s);
  s.piece_fill = done;
  s.ended = done == 0;
  return !s.ended;
}

// The character at the reading place, or -1 at the end of the file.
int peek_char(Script& s) {
  if (s.piece_at == s.piece_fill && !next_piece(s)) return -1;
  return static_cast<unsigned char>(s.piece[s.piece_at]);
}

uint32_t reading_offset(const Script& s) {
  return s.piece_offset + s.piece_at;
}

void take_char(Script& s) {
  ++s.piece_at;
}

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c < 0x20 || c == 0x7F || c > 0x7E;
}

Token read_token(Script& s) {
  if (s.has_peeked) {
    s.has_peeked = false;
    return s.peeked;
  }
  Token t;
  for (;;) {
    const int c = peek_char(s);
    if (c < 0) {
      t.at_end = true;
      t.line = s.line;
      t.line_start = s.line_start;
      return t;
    }
    if (c == ';') {
      while (peek_char(s) >= 0 && peek_char(s) != '\n') take_char(s);
      continue;
    }
    take_char(s);
    if (c == '\n') {
      ++s.line;
      s.line_start = reading_offset(s);
      continue;
    }
    if (is_blank(c)) continue;
    t.line = s.line;
    t.line_start = s.line_start;
    t.column = reading_offset(s) - 1 - s.line_start;
    t.text += static_cast<char>(c);
    break;
  }
  for (int c = peek_char(s); c >= 0 && !is_blank(c) && c != ';'; c = peek_char(s)) {
    if (t.text.size() < kMaxToken) {
      t.text += static_cast<char>(c);
    } else {
      t.too_long = true;
    }
    take_char(s);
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

// The line that begins at `line_start`, written whole a piece at a time; reading goes on after
// it where it stopped.
void write_line_of(const Script& s, uint32_t line_start) {
  uint32_t position = 0;
  if (pc::dos_seek(s.handle, static_cast<int32_t>(line_start), pc::kSeekSet, position) == 0) {
    char piece[kPieceSize];
    for (bool line_end = false; !line_end;) {
      uint16_t done = 0;
      const uint16_t error = pc::dos_read(s.handle, piece, kPieceSize, done);
      if (take_critical_error() != 0 || error != 0) read_failure(s);
      if (done == 0) break;
      uint16_t n = 0;
      while (n < done && piece[n] != '\n' && piece[n] != '\r') ++n;
      line_end = n < done;
      write_bytes(pc::kStderr, piece, n);
    }
  }
  write_text(pc::kStderr, "\r\n");
  const uint32_t resume = s.piece_offset + s.piece_fill;
  if (pc::dos_seek(s.handle, static_cast<int32_t>(resume), pc::kSeekSet, position) != 0 ||
      take_critical_error() != 0) {
    read_failure(s);
  }
}

void script_error(const Script& s, const Token& t, const char* message) {
  int& errors_so_far = player().errors_so_far;
  if (errors_so_far == 0) restore();
  ++errors_so_far;
  char head[300];
  std::snprintf(head, sizeof head, "*** %s(%d): %s %s\r\n", s.name, t.line, message,
                t.at_end ? "" : t.text.c_str());
  write_text(pc::kStderr, head);
  write_line_of(s, t.line_start);
  char caret[128];
  std::snprintf(caret, sizeof caret, "%*s\r\n", static_cast<int>(std::min<uint32_t>(t.column + 1, 100)), "^");
  write_text(pc::kStderr, caret);
  if (errors_so_far >= kMaxErrors) {
    pc::dos_close(s.handle);
    quit_program();
  }
}

bool open_script(Script& s) {
  if (pc::dos_open(s.name, pc::kOpenRead, s.handle) != 0) {
    take_critical_error();
    return false;
  }
  if (take_critical_error() != 0) read_failure(s);
  return true;
}

}  // namespace

int script_errors() {
  int& errors_so_far = player().errors_so_far;
  return errors_so_far;
}

void forget_script_errors() {
  int& nesting = player().nesting;
  int& errors_so_far = player().errors_so_far;
  errors_so_far = 0;
  nesting = 0;
}

void read_script(const char* name) {
  int& nesting = player().nesting;
  int& errors_so_far = player().errors_so_far;
  Script s;
  s.name = name;
  if (!open_script(s)) message_with_argument("Can't open script file ", name);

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
  pc::dos_close(s.handle);
  if (errors_so_far > 0) quit_program();
}

}  // namespace animplay

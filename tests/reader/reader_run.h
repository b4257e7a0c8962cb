// SPDX-License-Identifier: MIT
// Running sgz34 under the launcher with a key tape in a scratch folder (drive C:), and reading the
// screens, the event log and the printer's output it left.
#pragma once

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/run_pc.h"

namespace reader_test {

using bh_test::ScratchDir;

struct ReaderRun {
  int exit_code = -1;
  std::string err;
  std::vector<std::string> events;  // the event log without time stamps
  std::string printer;              // every byte sent to LPT1
  std::string text, attr;           // the screen when the program ended
};

// Runs sgz34 with `tape`; `drive` maps C: (the scratch folder when empty); `more` are further
// launcher options.
ReaderRun run_reader(const ScratchDir& dir, const std::string& tape, const std::string& drive = "",
                     const std::vector<std::string>& more = {});

// An article file as the issue stores it: code page 437 from UTF-8 lines, each ended by CR LF.
void write_article(const ScratchDir& dir, const std::string& name,
                   const std::vector<std::string>& utf8_lines);
// Every article the drop-downs name, each a few lines that say which file it is.
void write_all_articles(const ScratchDir& dir);

// Lines "<prefix> 000" to "<prefix> (n-1)", numbered from 0 with three digits.
std::vector<std::string> numbered_lines(const std::string& prefix, int n);

// A text snapshot as 25 rows of 80 characters (UTF-8) and an attribute snapshot as 25 rows of 80
// two-digit hex attributes; rows and columns 1-based as on the screen.
std::vector<std::string> rows_of(const std::string& snapshot);
std::string row(const std::string& text_snapshot, int r);                    // the whole row
std::string cells(const std::string& text_snapshot, int r, int c1, int c2);  // columns c1 to c2
std::string attr_at(const std::string& attr_snapshot, int r, int c);         // "4F"

int count_events(const std::vector<std::string>& events, const std::string& event);

// A golden screen of tests/reader/expected/; a mismatch writes NAME-ACTUAL beside it.
std::string expected(const std::string& name);
void expect_screen(const std::string& name, const std::string& actual);

}  // namespace reader_test

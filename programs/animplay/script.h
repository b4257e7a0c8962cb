// SPDX-License-Identifier: MIT
// Script files: options and file names read as words, with errors shown by line and caret.
#pragma once

namespace animplay {

// Reads a script (a word after "@"); nested scripts are read where they are named.
void read_script(const char* name);
// Errors reported by scripts so far in this run.
int script_errors();
// For a program run more than once in one process.
void forget_script_errors();

}  // namespace animplay

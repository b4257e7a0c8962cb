// SPDX-License-Identifier: MIT
// The record of one run of a menu program's console: its colours, cursor, printer column and
// failure handler, and file number 1. The program's entry holds a ConsoleRunRecord for the length
// of the run; a program the console starts (through the command interpreter) has a record of its
// own, and the parent's is current again when it returns.
#pragma once

#include <cstdint>

#include "programs/console/console.h"
#include "programs/console/console_internal.h"
#include "programs/run_record.h"

namespace console {

// File number 1: one text file of the current directory, read line by line through DOS.
struct TextFile {
  bool open = false;
  uint16_t handle = 0;
  uint8_t buffer[512] = {};
  uint16_t length = 0;    // bytes in the buffer
  uint16_t position = 0;  // next byte to take
  bool ended = false;     // DOS has no more bytes
  LineSplitter splitter;
};

struct ConsoleRun {
  ConsoleState state;
  bool cursor_taken = false;  // the state's cursor was read from the BIOS at its first use
  TextFile text_file;
};

using ConsoleRunRecord = programs::RunRecord<ConsoleRun>;

// The console of the run under way.
inline ConsoleRun& console_run() {
  return ConsoleRunRecord::current();
}

}  // namespace console

// SPDX-License-Identifier: MIT
// The bell, the pause, command lines through the command interpreter, and the program's end.
#include <algorithm>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/console/console.h"
#include "programs/console/console_internal.h"

namespace console {
namespace {

// 20,000 counts make about a second.
constexpr long kMicrosecondsPerCount = 50;

}  // namespace

void beep() {
  pc::dos_put_char(7);
}

void pause(long count) {
  if (count <= 0) return;
  const uint64_t microseconds = static_cast<uint64_t>(count) * kMicrosecondsPerCount;
  for (uint64_t left = microseconds; left > 0;) {
    const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(left, 0xFFFFFFFFu));
    pc::Registers r;
    r.set_ah(0x86);  // wait CX:DX microseconds
    r.cx = static_cast<uint16_t>(step >> 16);
    r.dx = static_cast<uint16_t>(step & 0xFFFF);
    pc::int86(0x15, r);
    left -= step;
  }
}

void run_command(std::string_view command_line) {
  for (;;) {
    int exit_code = 0;
    const uint16_t error = pc::dos_run_command_line(command_line, exit_code);
    if (error == pc::kDosOk) break;
    raise_failure(error == pc::kDosNoMemory ? 7 : 5);
  }
  // The screen is the child's now; go on writing where it left the cursor.
  const auto [row, column] = bios_cursor();
  ConsoleState& s = console_state();
  s.row = row;
  s.column = column;
}

void end_program() {
  close_text();
  pc::dos_exit(0);
}

}  // namespace console

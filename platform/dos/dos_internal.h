// SPDX-License-Identifier: MIT
// What the parts of the DOS layer share inside one process: the programs running here (a program
// and, nested in it, the command interpreter it started), the open files, console I/O and the
// critical-error path. None of this is in the shared machine: host descriptors and the search
// listings belong to this process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_device.h"  // the break handler, a program's start and end
#include "platform/pc.h"

namespace pc {

struct MachineState;

// A program running in this process.
struct ProgramContext {
  uint16_t psp = 0;
  uint32_t dta = 0;           // linear address of the disk transfer area
  uint16_t data_segment = 0;  // the data group: transfer area and (for programs) the near heap
  uint16_t scan_pending = 0;  // 07h/08h: the scan code of an extended key, given on the next call
  std::string name;           // as a fatal signal's report names it ("PIXO.EXE")
};

// The innermost program of this process (a zeroed context when none has entered).
ProgramContext& current_program();
bool program_running();

// The transfer area of the wrappers in dos_api.cpp.
FarPtr transfer_area();

// The segment a new program's PSP block gets, with its environment, from an exec or fresh.
struct ProgramBlocks {
  uint16_t psp = 0;
  uint16_t environment = 0;
};
// Allocates a program's environment copy (the current program's, or the master environment) with
// its DOS path at the end, and its image block of `paragraphs`. Error 8 when they do not fit.
uint16_t allocate_program_blocks(std::string_view dos_path, uint16_t paragraphs, ProgramBlocks& blocks);
// Lays out the PSP: int 20h at 0, the top of its memory, the parent, environment and tail.
void write_psp(uint16_t psp, uint16_t parent, uint16_t environment, std::string_view tail);

// True for COMSPEC's \COMMAND.COM and any name that ends in COMMAND.COM.
bool is_interpreter_name(std::string_view dos_path);

// The environment of the current program ("NAME=value" strings).
std::vector<std::string> environment_strings();

// Files.
void close_files_of(uint16_t psp);
void file_service(Registers& r);    // 3Ch-3Fh, 40h-44h, 56h, 57h, 5Bh
void find_service(Registers& r);    // 4Eh, 4Fh
void folder_service(Registers& r);  // 39h, 3Ah

// Console: output to the screen by the BIOS teletype, copied to the host's fd 1 or 2 when the
// front end does not draw on that terminal; input from the BIOS keyboard.
void console_write(uint16_t handle, const uint8_t* data, std::size_t length);
void console_write(uint16_t handle, std::string_view text);
// The interpreter's own lines (and DOS's ^C): on the screen in the default colours where the
// cells would hide them.
void console_write_legible(std::string_view text);
// ^C on the screen for the break about to be handed to int 23h, once however many paths see it;
// break_handled when the handler has returned.
void echo_break();
void break_handled();
// Redirected standard input: what a read of `length` bytes gives (0 at its end), or nothing when
// standard input is the console.
std::optional<std::size_t> console_read_redirected(uint8_t* data, std::size_t length);
// True when standard input is a redirected file that has been read to its end.
bool console_input_ended();
// Waits for a key. With `check_break`, Ctrl+C calls int 23h (as 01h, 08h and line input do) and,
// when the handler returns, the key is waited for again.
uint8_t console_read_char(bool echo, bool check_break = false);
// A line from the keyboard with echo; Backspace edits, Enter ends (not stored). At most `limit`.
// Ctrl+C calls int 23h and, when the handler returns, gives an empty line.
std::string console_read_line(std::size_t limit);

// Asks the program's int 24h handler about a failed disk operation. Returns 0 ignore, 1 retry or
// 3 fail (an abort answer ends the program).
uint8_t critical_error(bool writing, uint8_t drive, uint8_t error_code);

// Exec of a resolved program file: the hand-off, the child process, its end. Returns a DOS error
// or 0 with the child's exit code.
uint16_t exec_program(const std::string& host_path, const std::string& dos_path, std::string_view shown_name,
                      std::string_view tail, int& exit_code);
uint16_t exec_service(std::string_view dos_name, std::string_view tail, int& exit_code);

// Reads a NUL-terminated string of machine memory (at most `limit` bytes).
std::string read_asciz(FarPtr at, std::size_t limit = 128);

// DOS date and time words of a host time.
uint16_t dos_time_word(int64_t seconds);
uint16_t dos_date_word(int64_t seconds);

// Sets CF and AX to a DOS error, or clears CF.
inline void set_result(Registers& r, uint16_t error) {
  r.set_carry(error != 0);
  if (error != 0) r.ax = error;
}

}  // namespace pc

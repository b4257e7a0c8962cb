// SPDX-License-Identifier: MIT
// The C library of the machine: DOS calls by int 21h, as the DOS compilers' dos.h/io.h offered
// them. Strings and host buffers pass through the program's transfer area in machine memory.
// Every function that can fail returns the DOS error code (0 for success).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace pc {

// DOS error codes the programs look at.
enum DosError : uint16_t {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNoMemory = 8,
  kDosInvalidBlock = 9,
  kDosInvalidFormat = 11,  // exec: the file is no program DOS can run
  kDosInvalidDrive = 15,
  kDosCurrentDirectory = 16,  // rmdir: the folder is a drive's current one
  kDosNoMoreFiles = 18,
  kDosWriteProtect = 19,
  kDosNotReady = 21,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosFailOnInt24 = 83,
};

enum : uint8_t { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };
enum : uint8_t { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20
};
inline constexpr uint16_t kStdin = 0, kStdout = 1, kStderr = 2, kStdaux = 3, kStdprn = 4;

uint16_t dos_open(std::string_view path, uint8_t mode, uint16_t& handle);
uint16_t dos_create(std::string_view path, uint8_t attributes, uint16_t& handle);
uint16_t dos_read(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& done);
uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
uint16_t dos_write(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& done);
uint16_t dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);
uint16_t dos_seek(uint16_t handle, int32_t offset, uint8_t whence, uint32_t& position);
uint16_t dos_close(uint16_t handle);
uint16_t dos_delete(std::string_view path);
uint16_t dos_rename(std::string_view from, std::string_view to);

// The DTA of find first/next, as DOS fills it.
struct FindData {
  uint8_t reserved[21] = {};
  uint8_t attributes = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
  char name[13] = {};  // 8.3, NUL-terminated
};
uint16_t dos_find_first(std::string_view pattern, uint8_t attributes, FindData& found);
uint16_t dos_find_next(FindData& found);

uint8_t dos_get_drive();  // 0 = A:
void dos_set_drive(uint8_t drive);
uint16_t dos_get_cwd(uint8_t drive, std::string& path);  // drive 0 = default, 1 = A:; no leading "\"
uint16_t dos_chdir(std::string_view path);
uint16_t dos_mkdir(std::string_view path);
uint16_t dos_rmdir(std::string_view path);

// Memory blocks in paragraphs. On failure `largest` holds the largest free block.
uint16_t dos_allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
uint16_t dos_free(uint16_t segment);
uint16_t dos_resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);

// Runs a program (int 21h 4B00h) with a command tail and waits; `exit_code` from 4Dh.
uint16_t dos_exec(std::string_view program, std::string_view command_tail, int& exit_code);
// Runs a command line through the command interpreter COMSPEC names (else \COMMAND.COM), as
// "COMMAND /C LINE", and waits; the errors and `exit_code` of dos_exec.
uint16_t dos_run_command_line(std::string_view command_line, int& exit_code);

void dos_put_char(uint8_t c);                // 02h: console output (BEL beeps)
void dos_put_string(std::string_view text);  // 40h to standard output
uint8_t dos_read_key();                      // 08h: console input without echo (waits)
std::optional<std::string> dos_getenv(std::string_view name);

struct DosDate {
  uint16_t year;
  uint8_t month, day, weekday;
};
struct DosTime {
  uint8_t hour, minute, second, hundredths;
};
DosDate dos_get_date();
DosTime dos_get_time();

[[noreturn]] void dos_exit(int exit_code);

// The program's near heap (at most 64 KiB, inside its own image). Null when it is full.
void* near_malloc(std::size_t size);
void near_free(void* block);
// The largest block near_malloc can give now (the programs' "largest free block of the heap").
std::size_t near_largest_free();
// The far pointer of a near-heap block, for DOS calls that take DS:DX.
FarPtr far_of(const void* block);

}  // namespace pc

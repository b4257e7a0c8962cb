// SPDX-License-Identifier: MIT
// The C library's DOS calls: each puts its strings (and host buffers) in the program's transfer
// area and calls int 21h, so they behave exactly as a program's own int86(0x21) would.
#include "platform/dos/dos_api.h"

#include <cstring>

#include "formats/byte_order.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr uint32_t kPathRoom = 0x100;  // each of two strings: at most 255 bytes and a NUL

// Puts a string at `slot` (0 or 1) of the transfer area; DS:DX (or ES:DI) point at it.
FarPtr put_string(std::string_view text, int slot) {
  const FarPtr at = transfer_area() + slot * kPathRoom;
  const std::size_t n = std::min<std::size_t>(text.size(), kPathRoom - 1);
  copy_to_far(at, reinterpret_cast<const uint8_t*>(text.data()), n);
  at.write(static_cast<uint32_t>(n), 0);
  return at;
}

void point(uint16_t& segment, uint16_t& offset, FarPtr at) {
  segment = at.segment();
  offset = at.offset();
}

uint16_t call(Registers& r) {
  int86(0x21, r);
  return r.carry() ? r.ax : uint16_t{kDosOk};
}

// A host pointer inside machine memory needs no copy.
bool in_machine(const void* p, std::size_t length, FarPtr& at) {
  const uint8_t* base = memory_at(0);
  const uint8_t* q = static_cast<const uint8_t*>(p);
  if (q < base || q + length > base + kMemorySize) return false;
  at = FarPtr{static_cast<uint32_t>(q - base)};
  return true;
}

constexpr uint32_t kFindSlot = 2 * kPathRoom;  // the DTA of the find wrappers

void find_data_to_far(const FindData& found, FarPtr at) {
  uint8_t d[43] = {};
  std::memcpy(d, found.reserved, 21);
  d[21] = found.attributes;
  formats::write_le16(d + 22, found.time);
  formats::write_le16(d + 24, found.date);
  formats::write_le32(d + 26, found.size);
  std::memcpy(d + 30, found.name, 13);
  copy_to_far(at, d, sizeof d);
}

void find_data_from_far(FindData& found, FarPtr at) {
  uint8_t d[43];
  copy_from_far(d, at, sizeof d);
  std::memcpy(found.reserved, d, 21);
  found.attributes = d[21];
  found.time = formats::read_le16(d + 22);
  found.date = formats::read_le16(d + 24);
  found.size = formats::read_le32(d + 26);
  std::memcpy(found.name, d + 30, 13);
  found.name[12] = 0;
}

// Runs 4Eh or 4Fh with the DTA in the transfer area, the program's own DTA kept.
uint16_t find_call(Registers& r, FindData& found) {
  Registers dta;
  dta.ax = 0x2F00;
  int86(0x21, dta);
  const FarPtr slot = transfer_area() + kFindSlot;
  find_data_to_far(found, slot);
  Registers set;
  set.ax = 0x1A00;
  point(set.ds, set.dx, slot);
  int86(0x21, set);
  const uint16_t error = call(r);
  find_data_from_far(found, slot);
  set.ds = dta.es;
  set.dx = dta.bx;
  int86(0x21, set);
  return error;
}

}  // namespace

uint16_t dos_open(std::string_view path, uint8_t mode, uint16_t& handle) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | mode);
  point(r.ds, r.dx, put_string(path, 0));
  const uint16_t error = call(r);
  if (!error) handle = r.ax;
  return error;
}

uint16_t dos_create(std::string_view path, uint8_t attributes, uint16_t& handle) {
  Registers r;
  r.ax = 0x3C00;
  r.cx = attributes;
  point(r.ds, r.dx, put_string(path, 0));
  const uint16_t error = call(r);
  if (!error) handle = r.ax;
  return error;
}

namespace {

enum class Transfer : uint16_t { read = 0x3F00, write = 0x4000 };

// Functions 3Fh and 40h on a buffer of the machine: `done` is what DOS moved.
uint16_t transfer_far(Transfer function, uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& done) {
  Registers r;
  r.ax = static_cast<uint16_t>(function);
  r.bx = handle;
  r.cx = count;
  point(r.ds, r.dx, buffer);
  const uint16_t error = call(r);
  done = error ? 0 : r.ax;
  return error;
}

// A host buffer goes through the transfer area, a piece at a time, until DOS moves less than a
// piece (the end of the file, a full disk). A write of nothing still goes to DOS: it sets the
// file's size.
uint16_t transfer_host(Transfer function, uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  FarPtr at;
  if (in_machine(buffer, count, at)) return transfer_far(function, handle, at, count, done);
  done = 0;
  if (count == 0 && function == Transfer::write)
    return transfer_far(function, handle, transfer_area(), 0, done);
  while (done < count) {
    const uint16_t piece = static_cast<uint16_t>(std::min<uint32_t>(count - done, kTransferBytes));
    if (function == Transfer::write) copy_to_far(transfer_area(), buffer + done, piece);
    uint16_t moved = 0;
    if (const uint16_t error = transfer_far(function, handle, transfer_area(), piece, moved)) return error;
    if (function == Transfer::read) copy_from_far(buffer + done, transfer_area(), moved);
    done = static_cast<uint16_t>(done + moved);
    if (moved < piece) break;
  }
  return kDosOk;
}

}  // namespace

uint16_t dos_read(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& done) {
  return transfer_far(Transfer::read, handle, buffer, count, done);
}

uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  return transfer_host(Transfer::read, handle, static_cast<uint8_t*>(buffer), count, done);
}

uint16_t dos_write(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& done) {
  return transfer_far(Transfer::write, handle, buffer, count, done);
}

uint16_t dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  // Only read from: the buffer is the caller's const bytes.
  return transfer_host(Transfer::write, handle, static_cast<uint8_t*>(const_cast<void*>(buffer)), count,
                       done);
}

uint16_t dos_seek(uint16_t handle, int32_t offset, uint8_t whence, uint32_t& position) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4200 | whence);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(static_cast<uint32_t>(offset) & 0xFFFF);
  const uint16_t error = call(r);
  if (!error) position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  return error;
}

uint16_t dos_close(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return call(r);
}

uint16_t dos_delete(std::string_view path) {
  Registers r;
  r.ax = 0x4100;
  point(r.ds, r.dx, put_string(path, 0));
  return call(r);
}

uint16_t dos_rename(std::string_view from, std::string_view to) {
  Registers r;
  r.ax = 0x5600;
  point(r.ds, r.dx, put_string(from, 0));
  point(r.es, r.di, put_string(to, 1));
  return call(r);
}

uint16_t dos_find_first(std::string_view pattern, uint8_t attributes, FindData& found) {
  found = FindData{};
  Registers r;
  r.ax = 0x4E00;
  r.cx = attributes;
  point(r.ds, r.dx, put_string(pattern, 0));
  return find_call(r, found);
}

uint16_t dos_find_next(FindData& found) {
  Registers r;
  r.ax = 0x4F00;
  return find_call(r, found);
}

uint8_t dos_get_drive() {
  Registers r;
  r.ax = 0x1900;
  int86(0x21, r);
  return r.al();
}

void dos_set_drive(uint8_t drive) {
  Registers r;
  r.ax = 0x0E00;
  r.dx = drive;
  int86(0x21, r);
}

uint16_t dos_get_cwd(uint8_t drive, std::string& path) {
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  const FarPtr at = transfer_area();
  point(r.ds, r.si, at);
  const uint16_t error = call(r);
  path = error ? std::string() : read_asciz(at, 64);
  return error;
}

uint16_t dos_chdir(std::string_view path) {
  Registers r;
  r.ax = 0x3B00;
  point(r.ds, r.dx, put_string(path, 0));
  return call(r);
}

uint16_t dos_mkdir(std::string_view path) {
  Registers r;
  r.ax = 0x3900;
  point(r.ds, r.dx, put_string(path, 0));
  return call(r);
}

uint16_t dos_rmdir(std::string_view path) {
  Registers r;
  r.ax = 0x3A00;
  point(r.ds, r.dx, put_string(path, 0));
  return call(r);
}

uint16_t dos_allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  const uint16_t error = call(r);
  if (!error) {
    segment = r.ax;
  } else {
    largest = r.bx;
  }
  return error;
}

uint16_t dos_free(uint16_t segment) {
  Registers r;
  r.ax = 0x4900;
  r.es = segment;
  return call(r);
}

uint16_t dos_resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  Registers r;
  r.ax = 0x4A00;
  r.es = segment;
  r.bx = paragraphs;
  const uint16_t error = call(r);
  if (error) largest = r.bx;
  return error;
}

uint16_t dos_exec(std::string_view program, std::string_view command_tail, int& exit_code) {
  // The tail as DOS passes it: a length byte, a leading blank, the text and CR.
  std::string tail(command_tail.substr(0, 125));
  if (!tail.empty() && tail.front() != ' ' && tail.front() != '\t') tail.insert(tail.begin(), ' ');
  if (tail.size() > 126) tail.resize(126);
  const FarPtr tail_at = transfer_area() + kPathRoom;
  tail_at.write(0, static_cast<uint8_t>(tail.size()));
  copy_to_far(tail_at + 1, reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
  tail_at.write(static_cast<uint32_t>(1 + tail.size()), '\r');
  // The parameter block: environment 0 (a copy of ours), the tail, no FCBs.
  const FarPtr block = transfer_area() + 2 * kPathRoom;
  const uint8_t parameters[14] = {0,
                                  0,
                                  static_cast<uint8_t>(tail_at.offset()),
                                  0,
                                  static_cast<uint8_t>(tail_at.segment() & 0xFF),
                                  static_cast<uint8_t>(tail_at.segment() >> 8)};
  copy_to_far(block, parameters, sizeof parameters);
  Registers r;
  r.ax = 0x4B00;
  point(r.ds, r.dx, put_string(program, 0));
  point(r.es, r.bx, block);
  const uint16_t error = call(r);
  if (error) return error;
  Registers code;
  code.ax = 0x4D00;
  int86(0x21, code);
  exit_code = code.al();
  return kDosOk;
}

void dos_put_char(uint8_t c) {
  Registers r;
  r.ax = 0x0200;
  r.dx = c;
  int86(0x21, r);
}

void dos_put_string(std::string_view text) {
  while (!text.empty()) {
    uint16_t done = 0;
    const uint16_t piece = static_cast<uint16_t>(std::min<std::size_t>(text.size(), kTransferBytes));
    if (dos_write(kStdout, text.data(), piece, done) != kDosOk || done == 0) return;
    text.remove_prefix(done);
  }
}

uint8_t dos_read_key() {
  Registers r;
  r.ax = 0x0800;
  int86(0x21, r);
  return r.al();
}

std::optional<std::string> dos_getenv(std::string_view name) {
  for (const std::string& entry : environment_strings()) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    std::string key = entry.substr(0, equals);
    for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    std::string wanted(name);
    for (char& c : wanted) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (key == wanted) return entry.substr(equals + 1);
  }
  return std::nullopt;
}

uint16_t dos_run_command_line(std::string_view command_line, int& exit_code) {
  const std::string interpreter = dos_getenv("COMSPEC").value_or("\\COMMAND.COM");
  return dos_exec(interpreter, "/C " + std::string(command_line), exit_code);
}

DosDate dos_get_date() {
  Registers r;
  r.ax = 0x2A00;
  int86(0x21, r);
  return DosDate{r.cx, r.dh(), r.dl(), r.al()};
}

DosTime dos_get_time() {
  Registers r;
  r.ax = 0x2C00;
  int86(0x21, r);
  return DosTime{r.ch(), r.cl(), r.dh(), r.dl()};
}

void dos_exit(int exit_code) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | (exit_code & 0xFF));
  int86(0x21, r);
  terminate_program(exit_code);  // only if a program replaced the DOS service
}

}  // namespace pc

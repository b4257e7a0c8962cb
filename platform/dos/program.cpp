// SPDX-License-Identifier: MIT
// A program's life on DOS in this process: its PSP, environment and image from the arena when it
// enters, and everything it held given back when it leaves.
#include "platform/machine/program.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"
#include "platform/dos/arena.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/environment.h"
#include "platform/dos/near_heap.h"
#include "platform/machine/fatal_signals.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

std::vector<ProgramContext>& contexts() {
  return dos_process().programs;
}

uint8_t* segment_bytes(uint16_t segment) {
  return memory_at(static_cast<uint32_t>(segment) << 4);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

std::string tail_of(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  if (tail.size() > 126) tail.resize(126);
  return tail;
}

[[noreturn]] void too_big(std::string_view name) {
  const std::string text = "Program too big to fit in memory: " + std::string(name) + "\n";
  (void)!write(2, text.data(), text.size());
  terminate_program(255);
}

}  // namespace

ProgramContext& current_program() {
  if (contexts().empty()) {
    ProgramContext& none = dos_process().no_program;
    none = ProgramContext{};
    return none;
  }
  return contexts().back();
}

bool program_running() {
  return !contexts().empty();
}

FarPtr transfer_area() {
  const ProgramContext& p = current_program();
  if (p.data_segment == 0) stray_access(0, "DOS call before the program entered");
  return MK_FP(p.data_segment, kTransferOffset);
}

bool is_interpreter_name(std::string_view dos_path) {
  const std::string name = upper(dos_path);
  constexpr std::string_view kName = "COMMAND.COM";
  return name.size() >= kName.size() && name.compare(name.size() - kName.size(), kName.size(), kName) == 0;
}

static uint16_t current_environment() {
  const ProgramContext& p = current_program();
  if (p.psp == 0) return dos_state(machine()).master_environment;
  return formats::read_le16(segment_bytes(p.psp) + 0x2C);
}

std::vector<std::string> environment_strings() {
  std::vector<std::string> out;
  const uint16_t env = current_environment();
  if (env == 0) return out;
  const uint8_t* block = segment_bytes(env);
  // Bounded by the block and the megabyte, whatever a program left in its PSP.
  const std::size_t size = std::min<std::size_t>({arena_block_size(machine().memory, env) * 16u, 0x8000,
                                                  kMemorySize - (static_cast<uint32_t>(env) << 4)});
  for (std::size_t i = 0; i < size && block[i] != 0;) {
    std::string entry;
    while (i < size && block[i] != 0) entry += static_cast<char>(block[i++]);
    ++i;
    out.push_back(entry);
  }
  return out;
}

bool dos_set_environment(std::string_view name, std::string_view value) {
  const uint16_t env = current_environment();
  if (env == 0) return false;
  uint8_t* block = segment_bytes(env);
  const std::size_t size = std::min<std::size_t>(arena_block_size(machine().memory, env) * 16u,
                                                 kMemorySize - (static_cast<uint32_t>(env) << 4));
  // The strings end with an empty one; a program's copy then has the word 1 and its path.
  std::size_t end = 0;
  while (end < size && block[end] != 0) {
    while (end < size && block[end] != 0) ++end;
    ++end;
  }
  ++end;
  std::string trailer;
  if (end + 2 < size && block[end] == 1 && block[end + 1] == 0) {
    trailer.assign(reinterpret_cast<const char*>(block) + end,
                   2 + strnlen(reinterpret_cast<const char*>(block) + end + 2, size - end - 2) + 1);
  }
  const std::string key = upper(name);
  std::string strings;
  for (const std::string& entry : environment_strings()) {
    if (upper(entry.substr(0, entry.find('='))) != key) strings += entry + '\0';
  }
  if (!value.empty()) strings += key + "=" + std::string(value) + '\0';
  if (strings.empty()) strings += '\0';
  if (strings.size() + 1 + trailer.size() > size) return false;
  std::memset(block, 0, size);
  std::memcpy(block, strings.data(), strings.size());
  std::memcpy(block + strings.size() + 1, trailer.data(), trailer.size());
  return true;
}

uint16_t allocate_program_blocks(std::string_view dos_path, uint16_t paragraphs, ProgramBlocks& blocks) {
  MachineState& m = machine();
  DosState& dos = dos_state(m);
  // The environment strings, then a word of 1 and the program's path, as DOS 3 and later pass it.
  std::string env;
  for (const std::string& entry : environment_strings()) env += entry + '\0';
  if (env.empty()) env += '\0';
  env += '\0';
  env += '\1';
  env += '\0';
  env += upper(dos_path);
  env += '\0';
  // A program's copy has just the room it needs; the interpreter's has room for SET.
  const uint16_t env_paragraphs =
      std::max<uint16_t>(static_cast<uint16_t>((env.size() + 15) / 16),
                         is_interpreter_name(dos_path) ? kEnvironmentParagraphs : 0);
  uint16_t largest = 0;
  const uint16_t owner = current_program().psp ? current_program().psp : kOwnerSystem;
  if (arena_allocate(m.memory, dos, owner, env_paragraphs, blocks.environment, largest) != kDosOk)
    return kDosNoMemory;
  if (arena_allocate(m.memory, dos, owner, paragraphs, blocks.psp, largest) != kDosOk) {
    arena_free(m.memory, dos, blocks.environment);
    return kDosNoMemory;
  }
  std::memcpy(segment_bytes(blocks.environment), env.data(), env.size());
  arena_set_owner(m.memory, blocks.environment, blocks.psp);
  arena_set_owner(m.memory, blocks.psp, blocks.psp);
  const std::size_t slash = dos_path.find_last_of("\\/:");
  std::string name = upper(slash == std::string_view::npos ? dos_path : dos_path.substr(slash + 1));
  name = name.substr(0, name.find('.'));
  arena_set_name(m.memory, blocks.psp, name);
  return kDosOk;
}

void write_psp(uint16_t psp, uint16_t parent, uint16_t environment, std::string_view tail) {
  uint8_t* p = segment_bytes(psp);
  std::memset(p, 0, 256);
  p[0] = 0xCD;  // int 20h
  p[1] = 0x20;
  formats::write_le16(p + 2, static_cast<uint16_t>(psp + arena_block_size(machine().memory, psp)));
  formats::write_le16(p + 0x16, parent);
  formats::write_le16(p + 0x2C, environment);
  p[0x50] = 0xCD;  // int 21h, retf: the DOS call entry of the PSP
  p[0x51] = 0x21;
  p[0x52] = 0xCB;
  const std::size_t length = std::min<std::size_t>(tail.size(), 126);
  p[0x80] = static_cast<uint8_t>(length);
  std::memcpy(p + 0x81, tail.data(), length);
  p[0x81 + length] = '\r';
}

void mark_program_broken_off() {
  dos_state(machine()).ended_abnormally = 1;
}

void call_break_handler() {
  Registers r;
  try {
    int86(0x23, r);
  } catch (const ProgramEnded&) {
    dos_state(machine()).ended_abnormally = 1;
    throw;
  }
}

void dos_enter_program(int argc, char** argv) {
  MachineState& m = machine();
  DosState& dos = dos_state(m);
  const std::string_view name = argc > 0 && argv[0] ? argv[0] : "PROGRAM.EXE";
  const bool interpreter = is_interpreter_name(name);
  ProgramBlocks blocks;
  uint16_t parent = current_program().psp;
  std::string tail;
  if (dos.exec_pending) {
    blocks = {dos.exec_psp, dos.exec_environment};
    parent = dos.exec_parent_psp;
    tail.assign(dos.exec_tail, strnlen(dos.exec_tail, sizeof dos.exec_tail));
    dos.exec_pending = 0;
  } else {
    if (allocate_program_blocks(name, interpreter ? kInterpreterParagraphs : kImageParagraphs, blocks) !=
        kDosOk) {
      too_big(name);
    }
    tail = tail_of(argc, argv);
  }
  write_psp(blocks.psp, parent, blocks.environment, tail);
  if (dos.program_count < kMaxPrograms) dos.program_psp[dos.program_count++] = blocks.psp;

  ProgramContext context;
  context.psp = blocks.psp;
  context.name = std::string(name.substr(name.find_last_of("\\/:") + 1));
  set_running_program_name(context.name);
  context.dta = (static_cast<uint32_t>(blocks.psp) << 4) + 0x80;
  context.data_segment =
      static_cast<uint16_t>(blocks.psp + kPspParagraphs + (interpreter ? 0 : kCodeParagraphs));
  contexts().push_back(context);
  if (!interpreter)
    near_heap_init((static_cast<uint32_t>(context.data_segment) << 4) + kNearHeapOffset, kNearHeapBytes);
}

void dos_leave_program(int) {
  if (contexts().empty()) return;
  MachineState& m = machine();
  DosState& dos = dos_state(m);
  const uint16_t psp = contexts().back().psp;
  contexts().pop_back();
  set_running_program_name(contexts().empty() ? "" : contexts().back().name);
  close_files_of(psp);
  dos.ended_abnormally = 0;
  uint16_t* end = std::remove(dos.program_psp, dos.program_psp + dos.program_count, psp);
  dos.program_count = static_cast<uint8_t>(end - dos.program_psp);
  arena_free_owned(m.memory, dos, psp);
}

std::string read_asciz(FarPtr at, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < limit; ++i) {
    const uint8_t c = at.read(static_cast<uint32_t>(i));
    if (c == 0) break;
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace pc

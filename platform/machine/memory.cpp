// SPDX-License-Identifier: MIT
// Memory by linear address: ordinary RAM and ROM, and the video window the adapter decodes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

constexpr uint32_t kRomStart = 0xC0000;
// Text and CGA memory (B0000h-BFFFFh outside the adapter's window) is plain memory the renderer
// reads: a write there moves the picture's change counter.
constexpr uint32_t kShownStart = 0xB0000;

inline bool shown(uint32_t first, std::size_t length) {
  return length > 0 && first < kRomStart && first + length > kShownStart;
}

inline bool in_window(uint32_t linear) {
  const ProcessState& p = process();
  return linear >= p.window_first && linear < p.window_end;
}

inline void check(uint32_t linear, std::size_t length, const char* what) {
  if (linear >= kMemorySize || length > kMemorySize - linear) stray_access(linear, what);
}

}  // namespace

void connect_video_memory(MemoryReader reader, MemoryWriter writer, MemoryBlockWriter block_writer,
                          MemoryBlockReader block_reader) {
  ProcessState& p = process();
  p.video_read = reader ? reader : detail::no_video_read;
  p.video_write = writer ? writer : detail::no_video_write;
  p.video_block_write = block_writer ? block_writer : detail::video_write_bytes;
  p.video_block_read = block_reader ? block_reader : detail::video_read_bytes;
}

void set_video_window(uint32_t first, uint32_t end) {
  ProcessState& p = process();
  p.window_first = first;
  p.window_end = end;
}

uint8_t* memory_at(uint32_t linear) {
  return machine().memory + linear;
}

void stray_access(uint32_t linear, const char* what) {
  char text[160];
  const int n =
      linear < kMemorySize
          ? std::snprintf(text, sizeof text,
                          "pc: stray %s at linear address %05Xh (%04X:%04X): the program is ended\n", what,
                          static_cast<unsigned>(linear), static_cast<unsigned>(linear >> 4),
                          static_cast<unsigned>(linear & 0xF))
          : std::snprintf(text, sizeof text,
                          "pc: stray %s at linear address %Xh, past the first megabyte: the program is "
                          "ended\n",
                          what, static_cast<unsigned>(linear));
  (void)!write(2, text, static_cast<std::size_t>(n));
  break_off_program(kStrayAccessExitCode);
}

uint8_t FarPtr::read(uint32_t index) const {
  const uint32_t a = linear + index;
  check(a, 1, "memory read");
  if (in_window(a)) return process().video_read(a);
  return machine().memory[a];
}

void FarPtr::write(uint32_t index, uint8_t value) const {
  const uint32_t a = linear + index;
  check(a, 1, "memory write");
  if (in_window(a)) {
    process().video_write(a, value);
    return;
  }
  if (a >= kRomStart) return;  // ROM ignores writes
  MachineState& m = machine();
  m.memory[a] = value;
  if (a >= kShownStart) note_picture_change(m);
}

uint8_t* FarPtr::host(std::size_t length) const {
  check(linear, length, "host pointer");
  const ProcessState& p = process();
  if (length > 0 && linear < p.window_end && linear + length > p.window_first) {
    stray_access(linear, "host pointer into video memory");
  }
  // A pointer into text memory is taken to write it: the picture changes.
  if (shown(linear, length)) note_picture_change(machine());
  return machine().memory + linear;
}

uint8_t peekb(uint16_t segment, uint16_t offset) {
  return MK_FP(segment, offset).read();
}
uint16_t peek(uint16_t segment, uint16_t offset) {
  const FarPtr p = MK_FP(segment, offset);
  return static_cast<uint16_t>(p.read(0) | (p.read(1) << 8));
}
void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
  MK_FP(segment, offset).write(0, value);
}
void poke(uint16_t segment, uint16_t offset, uint16_t value) {
  const FarPtr p = MK_FP(segment, offset);
  p.write(0, static_cast<uint8_t>(value & 0xFF));
  p.write(1, static_cast<uint8_t>(value >> 8));
}

namespace {

// Ordinary memory up to the ROM, which ignores writes.
void copy_to_ram(uint32_t a, const uint8_t* source, std::size_t length) {
  if (length == 0 || a >= kRomStart) return;
  const std::size_t ram = a + length <= kRomStart ? length : kRomStart - a;
  MachineState& m = machine();
  std::memcpy(m.memory + a, source, ram);
  if (shown(a, ram)) note_picture_change(m);
}

}  // namespace

void copy_to_far(FarPtr destination, const uint8_t* source, std::size_t length) {
  check(destination.linear, length, "block write");
  const uint32_t a = destination.linear;
  const uint32_t end = static_cast<uint32_t>(a + length);
  const ProcessState& p = process();
  if (length > 0 && a < p.window_end && end > p.window_first) {
    // What lies before the window, the window's part in one call to the adapter, what lies after.
    const uint32_t first = std::max(a, p.window_first), last = std::min(end, p.window_end);
    copy_to_ram(a, source, first - a);
    p.video_block_write(first, source + (first - a), last - first);
    copy_to_ram(last, source + (last - a), end - last);
    return;
  }
  copy_to_ram(a, source, length);
}

void copy_from_far(uint8_t* destination, FarPtr source, std::size_t length) {
  check(source.linear, length, "block read");
  const uint32_t a = source.linear;
  const ProcessState& p = process();
  const uint32_t end = static_cast<uint32_t>(a + length);
  if (length > 0 && a < p.window_end && end > p.window_first) {
    // As for a block write: before the window, the window's part in one call, after it.
    const uint32_t first = std::max(a, p.window_first), last = std::min(end, p.window_end);
    std::memcpy(destination, machine().memory + a, first - a);
    p.video_block_read(first, destination + (first - a), last - first);
    std::memcpy(destination + (last - a), machine().memory + last, end - last);
    return;
  }
  std::memcpy(destination, machine().memory + a, length);
}

void movedata(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
              uint16_t destination_offset, std::size_t length) {
  const FarPtr from = MK_FP(source_segment, source_offset);
  const FarPtr to = MK_FP(destination_segment, destination_offset);
  check(from.linear, length, "block read");
  check(to.linear, length, "block write");
  for (std::size_t i = 0; i < length; ++i)
    to.write(static_cast<uint32_t>(i), from.read(static_cast<uint32_t>(i)));
}

}  // namespace pc

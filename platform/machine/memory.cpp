// SPDX-License-Identifier: MIT
// Memory by linear address: ordinary RAM and ROM, and the video window the adapter decodes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

uint8_t no_video_read(uint32_t) {
  return 0xFF;
}
void no_video_write(uint32_t, uint8_t) {}

MemoryReader g_video_read = no_video_read;
MemoryWriter g_video_write = no_video_write;

void video_write_bytes(uint32_t linear, const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) g_video_write(linear + i, bytes[i]);
}
MemoryBlockWriter g_video_block_write = video_write_bytes;
uint32_t g_window_first = 0, g_window_end = 0;

constexpr uint32_t kRomStart = 0xC0000;
// Text and CGA memory (B0000h-BFFFFh outside the adapter's window) is plain memory the renderer
// reads: a write there moves the picture's change counter.
constexpr uint32_t kShownStart = 0xB0000;

inline bool shown(uint32_t first, std::size_t length) {
  return length > 0 && first < kRomStart && first + length > kShownStart;
}

inline bool in_window(uint32_t linear) {
  return linear >= g_window_first && linear < g_window_end;
}

inline void check(uint32_t linear, std::size_t length, const char* what) {
  if (linear >= kMemorySize || length > kMemorySize - linear) stray_access(linear, what);
}

}  // namespace

void connect_video_memory(MemoryReader reader, MemoryWriter writer, MemoryBlockWriter block_writer) {
  g_video_read = reader ? reader : no_video_read;
  g_video_write = writer ? writer : no_video_write;
  g_video_block_write = block_writer ? block_writer : video_write_bytes;
}

void set_video_window(uint32_t first, uint32_t end) {
  g_window_first = first;
  g_window_end = end;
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
  terminate_program(kStrayAccessExitCode);
}

uint8_t FarPtr::read(uint32_t index) const {
  const uint32_t a = linear + index;
  check(a, 1, "memory read");
  if (in_window(a)) return g_video_read(a);
  return machine().memory[a];
}

void FarPtr::write(uint32_t index, uint8_t value) const {
  const uint32_t a = linear + index;
  check(a, 1, "memory write");
  if (in_window(a)) {
    g_video_write(a, value);
    return;
  }
  if (a >= kRomStart) return;  // ROM ignores writes
  MachineState& m = machine();
  m.memory[a] = value;
  if (a >= kShownStart) note_picture_change(m.video);
}

uint8_t* FarPtr::host(std::size_t length) const {
  check(linear, length, "host pointer");
  if (length > 0 && linear < g_window_end && linear + length > g_window_first) {
    stray_access(linear, "host pointer into video memory");
  }
  // A pointer into text memory is taken to write it: the picture changes.
  if (shown(linear, length)) note_picture_change(machine().video);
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
  p.write(0, value & 0xFF);
  p.write(1, value >> 8);
}

namespace {

// Ordinary memory up to the ROM, which ignores writes.
void copy_to_ram(uint32_t a, const uint8_t* source, std::size_t length) {
  if (length == 0 || a >= kRomStart) return;
  const std::size_t ram = a + length <= kRomStart ? length : kRomStart - a;
  MachineState& m = machine();
  std::memcpy(m.memory + a, source, ram);
  if (shown(a, ram)) note_picture_change(m.video);
}

}  // namespace

void copy_to_far(FarPtr destination, const uint8_t* source, std::size_t length) {
  check(destination.linear, length, "block write");
  const uint32_t a = destination.linear;
  const uint32_t end = static_cast<uint32_t>(a + length);
  if (length > 0 && a < g_window_end && end > g_window_first) {
    // What lies before the window, the window's part in one call to the adapter, what lies after.
    const uint32_t first = std::max(a, g_window_first), last = std::min(end, g_window_end);
    copy_to_ram(a, source, first - a);
    g_video_block_write(first, source + (first - a), last - first);
    copy_to_ram(last, source + (last - a), end - last);
    return;
  }
  copy_to_ram(a, source, length);
}

void copy_from_far(uint8_t* destination, FarPtr source, std::size_t length) {
  check(source.linear, length, "block read");
  const uint32_t a = source.linear;
  if (length > 0 && a < g_window_end && a + length > g_window_first) {
    for (std::size_t i = 0; i < length; ++i) destination[i] = source.read(static_cast<uint32_t>(i));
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

// SPDX-License-Identifier: MIT
#include "platform/machine/process_state.h"

#include <sys/mman.h>

#include <new>

#include "platform/machine/clock.h"

namespace pc {
namespace {

uint64_t nothing_scheduled() {
  return kNever;
}
uint64_t nothing_scheduled_after(uint64_t) {
  return kNever;
}
void nothing_due(uint64_t) {}
int no_irq() {
  return -1;
}
bool no_break() {
  return false;
}
bool tape_played_out() {
  return true;
}
bool no_quiet_ticks(uint64_t) {
  return false;
}
void nothing_held() {}
void no_tape_wait(char* text, std::size_t size) {
  if (size > 0) text[0] = 0;
}

constexpr SafePointServices kNoServices{
    nothing_scheduled, nothing_due,    no_irq,       no_break,     nothing_due,  nothing_scheduled_after,
    tape_played_out,   no_quiet_ticks, nothing_held, no_tape_wait, nothing_held, nothing_held,
    nothing_held};

}  // namespace

namespace detail {

constinit ProcessState process_state{.video_read = no_video_read,
                                     .video_write = no_video_write,
                                     .video_block_write = video_write_bytes,
                                     .video_block_read = video_read_bytes,
                                     .services = kNoServices};

uint8_t open_bus_read(uint16_t) {
  return 0xFF;
}
void no_service(Registers&) {}
uint8_t no_video_read(uint32_t) {
  return 0xFF;
}
void no_video_write(uint32_t, uint8_t) {}

IoBusTables& fill_io_bus(ProcessState& p) {
  // Fresh pages every time: every port is the open bus again, and only the pages a device connects
  // are touched.
  void* pages =
      mmap(nullptr, sizeof(IoBusTables), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  if (p.bus != nullptr) munmap(p.bus, sizeof(IoBusTables));
  p.bus = static_cast<IoBusTables*>(pages);
  p.bus->service_vectors.fill(no_service);
  p.bus->vectors.fill(no_service);
  return *p.bus;
}

void video_write_bytes(uint32_t linear, const uint8_t* bytes, uint32_t count) {
  const MemoryWriter write = process_state.video_write;
  for (uint32_t i = 0; i < count; ++i) write(linear + i, bytes[i]);
}

void video_read_bytes(uint32_t linear, uint8_t* bytes, uint32_t count) {
  const MemoryReader read = process_state.video_read;
  for (uint32_t i = 0; i < count; ++i) bytes[i] = read(linear + i);
}

}  // namespace detail

void reset_process_state() {
  ProcessState& p = process();
  detail::fill_io_bus(p);
  p.interrupt_flag = true;
  p.video_read = detail::no_video_read;
  p.video_write = detail::no_video_write;
  p.video_block_write = detail::video_write_bytes;
  p.video_block_read = detail::video_read_bytes;
  p.window_first = p.window_end = 0;
  p.services = kNoServices;
  p.next_check = 0;
  p.seen_input = 0;
  p.in_safe_point = false;
  p.program_ending = false;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// What this process holds of the machine beside the machine's plain state: which machine it is,
// its io bus tables (C++ function pointers), its memory map's video window and the safe point's
// counters. One record, one object a process; connect_machine starts it afresh (the machine
// aside), so a second machine made in the same process inherits nothing of the first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace pc {

struct MachineState;

using PortReader = uint8_t (*)(uint16_t port);
using PortWriter = void (*)(uint16_t port, uint8_t value);
using MemoryReader = uint8_t (*)(uint32_t linear);
using MemoryWriter = void (*)(uint32_t linear, uint8_t value);
// `count` bytes written to consecutive addresses inside the window, as `count` writer calls would.
using MemoryBlockWriter = void (*)(uint32_t linear, const uint8_t* bytes, uint32_t count);
using MemoryBlockReader = void (*)(uint32_t linear, uint8_t* bytes, uint32_t count);

// What the safe point asks of the layers above the machine core: the timer, the interrupt
// controller, the break key and the key tape. connect_machine hands them over; until then nothing
// is scheduled, pending or taped.
struct SafePointServices {
  uint64_t (*next_irq_clock)();          // the timer's next IRQ 0, or kNever
  void (*raise_due_irqs)(uint64_t now);  // the timer raises what is due at the PIC
  int (*take_irq)();                     // an IRQ ready for delivery (now in service), or -1
  bool (*take_break)();                  // Ctrl+Break was pressed since the last call
  void (*play_tape)(uint64_t now);
  uint64_t (*tape_next_deadline)(uint64_t now);  // kNever when the tape waits only for the program
  bool (*tape_finished)();
  // Counts the timer's ticks up to `until` at once when only the BIOS would count them (true), so
  // virtual time may jump there; false, and nothing done, when a tick does more.
  bool (*skip_quiet_ticks)(uint64_t until);
  void (*flush_devices)();  // at a program's end: what the devices hold back goes out
  // The tape's next item and what it waits for, for the time limit's report; "" when none.
  void (*describe_tape_wait)(char* text, std::size_t size);
  // After Ctrl+Break: DOS calls the program's handler (int 23h).
  void (*call_break_handler)();
  // The running program is ended from outside it: DOS marks it broken off, so the files it was
  // still making are dropped.
  void (*mark_broken_off)();
  // At a program's end: the memory map takes the adapter's window afresh (the child may have set
  // another mode).
  void (*publish_video_window)();
};

// The io bus: port handlers, the services' own vectors and the vectors now set (1 MiB, apart from
// the record so that the record stays small initialised data). A port without a handler (null) is
// the open bus: the tables live in fresh anonymous pages, so only the pages of the ports a device
// connects are ever touched.
struct IoBusTables {
  std::array<PortReader, 0x10000> port_readers;
  std::array<PortWriter, 0x10000> port_writers;
  std::array<InterruptHandler, 256> service_vectors;
  std::array<InterruptHandler, 256> vectors;
};

struct ProcessState {
  // The attachment: made by create_machine_region, ended by release_machine; connecting leaves
  // it alone.
  MachineState* machine = nullptr;

  // Made afresh when a machine connects (or at the first access to the bus); the last is never
  // freed: handlers may run at exit.
  IoBusTables* bus = nullptr;
  bool interrupt_flag = true;

  // The memory map: the adapter's handlers and the window it decodes now, [first, end).
  MemoryReader video_read = nullptr;
  MemoryWriter video_write = nullptr;
  MemoryBlockWriter video_block_write = nullptr;
  MemoryBlockReader video_block_read = nullptr;
  uint32_t window_first = 0, window_end = 0;

  // Safe points.
  SafePointServices services{};
  uint64_t next_check = 0;  // nothing is due before this clock
  uint32_t seen_input = 0;  // input_seq at the last full round
  bool in_safe_point = false;
  bool program_ending = false;  // no further interrupts or tape actions
};

namespace detail {
// One object, reached without a call: the safe point reads it on every port access.
extern constinit ProcessState process_state;
}  // namespace detail

inline ProcessState& process() {
  return detail::process_state;
}

// Starts this process's part of the machine afresh, keeping the attachment: the io bus tables
// filled with the open bus, no services, no window, interrupts enabled (connect_machine).
void reset_process_state();

namespace detail {
// The open bus, the empty vector and no adapter, where nothing is connected.
uint8_t open_bus_read(uint16_t port);
void no_service(Registers&);
uint8_t no_video_read(uint32_t linear);
void no_video_write(uint32_t linear, uint8_t value);
// Makes the io bus tables if need be and fills them with those.
IoBusTables& fill_io_bus(ProcessState& p);
// The video window's part of a block write, byte by byte, for an adapter with no block writer.
void video_write_bytes(uint32_t linear, const uint8_t* bytes, uint32_t count);
// The same for a block read.
void video_read_bytes(uint32_t linear, uint8_t* bytes, uint32_t count);
}  // namespace detail

}  // namespace pc

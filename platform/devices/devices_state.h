// SPDX-License-Identifier: MIT
// State of the timer, interrupt controller, printer, mouse, speaker and sound in the shared machine.
// The keyboard buffer itself lives in the BIOS data area of the machine's memory.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/devices/audio_state.h"
#include "platform/machine/machine_state.h"

namespace pc {

// One counter of the 8253/8254 interval timer. A loaded counter counts from `start` on the
// machine clock; its count and output are computed from the clock when asked.
struct PitChannel {
  uint8_t mode = 3;             // 0-5 (6 and 7 are stored as 2 and 3)
  uint8_t access = 3;           // 1 low byte only, 2 high byte only, 3 low then high
  uint8_t bcd = 0;              // kept for the status byte; counting is binary
  uint8_t loaded = 0;           // a count has been written since the last control word
  uint8_t write_high_next = 0;  // low/high access: the low byte is in `low_written`
  uint8_t low_written = 0;
  uint8_t read_high_next = 0;  // low/high access: the next read gives the high byte
  uint8_t latched_bytes = 0;   // bytes of `latched_count` still to read (0: no latch)
  uint8_t status_latched = 0;  // read-back: `latched_status` is read first
  uint8_t latched_status = 0;
  uint16_t latched_count = 0;
  uint8_t one_shot_fired = 0;  // modes 0 and 4: the terminal count has raised its IRQ
  uint32_t reload = 65536;     // the count in use, 1..65536 (a written 0 is 65536)
  uint64_t start = 0;          // machine clock when the count was loaded
  uint64_t periods_seen = 0;   // period boundaries already passed to the PIC
};

// The 8259 interrupt controller (the master: IRQ 0-7).
struct PicState {
  uint8_t irr = 0;        // requests waiting
  uint8_t isr = 0;        // requests in service
  uint8_t imr = 0;        // masked lines
  uint8_t read_isr = 0;   // OCW3: port 20h reads the ISR instead of the IRR
  uint8_t init_step = 0;  // 0 running; 2, 3, 4: the ICW expected next on port 21h
  uint8_t icw1 = 0;
  uint8_t vector_base = 8;
};

// The mouse as the driver keeps it. The front end changes it from its own thread, so every access
// holds `lock` (a spin lock that works across processes sharing the memory).
struct MouseState {
  std::atomic<uint32_t> lock{0};
  int16_t x = 320, y = 100;
  int16_t min_x = 0, max_x = 639, min_y = 0, max_y = 199;
  uint16_t buttons = 0;  // bit 0 left, bit 1 right
  uint16_t press_count[2] = {};
  uint16_t release_count[2] = {};
  int16_t press_x[2] = {}, press_y[2] = {};
  int16_t release_x[2] = {}, release_y[2] = {};
  int16_t cursor_level = -1;  // shown when 0 (the driver's show/hide counter)
};

inline constexpr uint16_t kPrinterChunkBytes = 256;

struct PrinterState {
  std::atomic<uint8_t> status{0};  // PrinterStatus, changed by the front end or the key tape
  uint8_t data_port = 0;           // 378h latch
  uint8_t control_port = 0x0C;     // 37Ah: strobe, init, select in
  uint16_t chunk_length = 0;       // bytes printed since the last logged line
  uint8_t host_failing = 0;        // the printer file refused a byte and has taken none since
  char chunk[kPrinterChunkBytes] = {};
};

struct DevicesState {
  PitChannel pit[3];
  PicState pic;
  MouseState mouse;
  PrinterState printer;
  std::atomic<uint32_t> key_push_lock{0};  // front end and key tape may push at once
  std::atomic<uint32_t> break_requested{0};
  std::atomic<uint8_t> last_scan_code{0};  // what port 60h shows
  uint8_t port61 = 0;                      // speaker gate and data bits
  // int 1Ah: what the last tick read saw, to sleep through a loop that only polls the tick count.
  uint32_t last_tick_read = UINT32_MAX;  // no count ever has this value
  uint64_t last_tick_read_clock = 0;
  uint64_t activity_at_tick_read = 0;
  AudioState audio;  // what a program plays for the front end to hear
};

// The devices' record in the machine's region.
inline DevicesState& devices_state(MachineState& m) {
  return layer_state<DevicesState>(m.devices);
}
inline const DevicesState& devices_state(const MachineState& m) {
  return layer_state<DevicesState>(m.devices);
}

}  // namespace pc

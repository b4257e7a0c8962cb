// SPDX-License-Identifier: MIT
// The devices' procedures over an explicit machine state and time, as the port handlers and BIOS
// services use them; tests drive them directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"
#include "platform/machine/machine_state.h"
#include "platform/pc.h"

namespace pc {

// Keyboard buffer in the BIOS data area.
void reset_keyboard_buffer(MachineState& m);
bool keyboard_buffer_push(MachineState& m, uint16_t key_word);
std::optional<uint16_t> keyboard_buffer_peek(MachineState& m);
std::optional<uint16_t> keyboard_buffer_take(MachineState& m);
void keyboard_buffer_clear(MachineState& m);
// Keys of the enhanced keyboard that the original int 16h functions 00h and 01h do not report.
bool is_extended_only(uint16_t key_word);
void keyboard_service(Registers& r);  // int 16h

// Interval timer (ports 40h-43h).
uint8_t pit_read(MachineState& m, uint16_t port, uint64_t now);
void pit_write(MachineState& m, uint16_t port, uint8_t value, uint64_t now);
uint16_t pit_count_at(const PitChannel& c, uint64_t now);
bool pit_output_at(const PitChannel& c, uint64_t now);
void pit_raise_due(DevicesState& d, uint64_t now);
uint64_t pit_next_boundary(const DevicesState& d);
// Channel 0's periods that end by `until` and have raised no IRQ 0 yet, marked as seen.
uint64_t pit_take_periods(DevicesState& d, uint64_t until);
void reset_pit(DevicesState& d);

// Interrupt controller (ports 20h-21h).
void pic_raise(PicState& pic, int irq);
int pic_acknowledge(PicState& pic);
void pic_end_of_interrupt(PicState& pic);  // a non-specific EOI, as 20h to port 20h
uint8_t pic_read(const PicState& pic, uint16_t port);
void pic_write(PicState& pic, uint16_t port, uint8_t value);

// BIOS clock.
void timer_tick(MachineState& m);
void timer_ticks(MachineState& m, uint64_t count);
void timer_interrupt(Registers& r);  // int 08h
void clock_service(Registers& r);    // int 1Ah

// Mouse driver.
void mouse_set_button(MouseState& mouse, int button, bool pressed);
void mouse_set_position(MouseState& mouse, int x, int y);
void mouse_call(MachineState& m, Registers& r);
void mouse_service(Registers& r);  // int 33h

// Printer.
uint8_t printer_status_byte(PrinterStatus status, bool after_print);
std::string escape_printer_bytes(std::string_view bytes);
void printer_service(Registers& r);  // int 17h

// Each device connects its ports and services in this process.
void connect_keyboard();
void connect_timer();
void connect_timer_services();
void connect_interrupt_controller();
void connect_mouse();
void connect_printer();
void connect_speaker();

// Tells waiters (in any process) that input arrived.
void signal_input(MachineState& m);

}  // namespace pc

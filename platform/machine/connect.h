// SPDX-License-Identifier: MIT
// What each layer provides to make and run a machine. Called by machine.cpp and program_main.cpp.
#pragma once

#include "platform/machine/machine_state.h"

namespace pc {

// At machine creation, in the first process: power-on state of each layer.
void init_video(MachineState& m);
void init_devices(MachineState& m);
void init_dos(MachineState& m, const MachineOptions& options);

// In every process: connect ports, services and the video window.
void connect_system_services();  // int 15h
void connect_video();
void publish_video_window();  // the memory map takes the adapter's window afresh
void connect_devices();
void connect_dos();
void call_break_handler();  // after Ctrl+Break: the program's int 23h

// A program starts and ends in this process (its PSP, image and near heap; its open files).
void dos_enter_program(int argc, char** argv);
void dos_leave_program(int exit_code);

// The timer and interrupt controller, as the safe point needs them (handed to it by
// connect_machine: see SafePointServices).
uint64_t pit_next_irq_clock();  // machine clock of the next IRQ 0, or kNever
void pit_update(uint64_t now);  // raises IRQ 0 at the PIC for the periods that have passed
int pic_take_irq();             // an IRQ ready for delivery (now in service), or -1
// When the timer's interrupts reach only the BIOS's own tick counter (no program handler on int 08h
// or int 1Ch, nothing pending or in service), counts every tick up to `until` at once and returns
// true: virtual time may then jump there in one step. False, and nothing done, otherwise.
bool skip_quiet_timer_ticks(uint64_t until);
bool take_break_request();  // Ctrl+Break was pressed since the last call
void flush_devices();       // at a program's end: pending printer output logged

}  // namespace pc

// SPDX-License-Identifier: MIT
// The devices of the system board as descriptors (machine/device.h), and what the machine's safe
// point asks of them: the timer, the interrupt controller, the break key, the printer's flush.
#pragma once

#include <cstdint>

#include "platform/machine/device.h"

namespace pc {

// In the order the machine resets and connects them: the board's own BIOS data first.
extern const Device kSystemBoard, kInterruptController, kTimer, kBiosClock, kKeyboard, kSpeaker, kMouse,
    kPrinter;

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

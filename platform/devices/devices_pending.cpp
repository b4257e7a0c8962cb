// SPDX-License-Identifier: MIT
// Placeholder until the devices land; removed by the devices layer.
#include "platform/machine/clock.h"
#include "platform/machine/connect.h"
namespace pc {
void init_devices(MachineState&) {}
void connect_devices() {}
uint64_t pit_next_irq_clock() { return kNever; }
void pit_update(uint64_t) {}
int pic_take_irq() { return -1; }
bool take_break_request() { return false; }
void flush_devices() {}
}  // namespace pc

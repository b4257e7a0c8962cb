// SPDX-License-Identifier: MIT
// Placeholder until DOS lands; removed by the DOS layer.
#include "platform/machine/connect.h"
namespace pc {
void init_dos(MachineState&, const MachineOptions&) {}
void connect_dos() {}
void dos_enter_program(int, char**) {}
void dos_leave_program(int) {}
}  // namespace pc

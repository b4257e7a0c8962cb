// SPDX-License-Identifier: MIT
// Placeholder until the adapter lands; removed by the video layer.
#include "platform/machine/connect.h"
namespace pc {
void init_video(MachineState&) {}
void connect_video() {}
}  // namespace pc

// SPDX-License-Identifier: MIT
// Power-on state of the system board's devices and their connection in each process.
#include "platform/devices/bios_data.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"
#include "platform/machine/connect.h"

namespace pc {
namespace {

namespace bd = bios_data;

constexpr uint16_t kLpt1Port = 0x378;
constexpr uint16_t kOnePrinter = 0x4000;  // equipment bits 14-15
// Bits the video (4-5) and the drives (0, 6-7) set.
constexpr uint16_t kEquipmentOfOthers = 0x00F1;

}  // namespace

void init_devices(MachineState& m) {
  DevicesState& d = make_layer_state<DevicesState>(m.devices);
  reset_pit(d);
  d.pic = PicState{};  // IRQ 0 and 1 unmasked, nothing in service
  d.printer.status.store(static_cast<uint8_t>(PrinterStatus::online));
  d.printer.chunk_length = 0;
  d.port61 = 0;

  const uint16_t equipment = bd::word(m, bd::kEquipment);
  bd::set_word(m, bd::kEquipment, static_cast<uint16_t>((equipment & kEquipmentOfOthers) | kOnePrinter));
  bd::set_word(m, bd::kMemoryKb, 640);
  bd::set_word(m, bd::kPrinterPorts, kLpt1Port);
  bd::set_byte(m, bd::kPrinterTimeout, 20);
  bd::set_dword(m, bd::kTickCount, 0);
  bd::set_byte(m, bd::kMidnight, 0);
  bd::set_byte(m, bd::kBreakFlag, 0);
  reset_keyboard_buffer(m);
}

void connect_devices() {
  connect_interrupt_controller();
  connect_timer();
  connect_timer_services();
  connect_keyboard();
  connect_speaker();
  connect_mouse();
  connect_printer();
}

}  // namespace pc

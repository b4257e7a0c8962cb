// SPDX-License-Identifier: MIT
// The system board's devices as the machine walks them: their power-on state and their connection
// in each process.
#include "platform/devices/devices.h"

#include "platform/devices/bios_data.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"

namespace pc {
namespace {

namespace bd = bios_data;

constexpr uint16_t kLpt1Port = 0x378;
constexpr uint16_t kOnePrinter = 0x4000;  // equipment bits 14-15
// Bits the video (4-5) and the drives (0, 6-7) set.
constexpr uint16_t kEquipmentOfOthers = 0x00F1;

// The devices' record, and the BIOS data of the board: equipment, memory, printer port, ticks.
void reset_board(MachineState& m, const MachineOptions&) {
  make_layer_state<DevicesState>(m.devices);
  const uint16_t equipment = bd::word(m, bd::kEquipment);
  bd::set_word(m, bd::kEquipment, static_cast<uint16_t>((equipment & kEquipmentOfOthers) | kOnePrinter));
  bd::set_word(m, bd::kMemoryKb, 640);
  bd::set_word(m, bd::kPrinterPorts, kLpt1Port);
  bd::set_byte(m, bd::kPrinterTimeout, 20);
  bd::set_dword(m, bd::kTickCount, 0);
  bd::set_byte(m, bd::kMidnight, 0);
  bd::set_byte(m, bd::kBreakFlag, 0);
}

void reset_interrupt_controller(MachineState& m, const MachineOptions&) {
  devices_state(m).pic = PicState{};  // IRQ 0 and 1 unmasked, nothing in service
}

void reset_timer(MachineState& m, const MachineOptions&) {
  reset_pit(devices_state(m));
}

void reset_keyboard(MachineState& m, const MachineOptions&) {
  reset_keyboard_buffer(m);
}

void reset_speaker(MachineState& m, const MachineOptions&) {
  devices_state(m).port61 = 0;
}

void reset_printer(MachineState& m, const MachineOptions&) {
  PrinterState& printer = devices_state(m).printer;
  printer.status.store(static_cast<uint8_t>(PrinterStatus::online));
  printer.chunk_length = 0;
}

}  // namespace

const Device kSystemBoard{"system board", reset_board, nullptr, nullptr};
const Device kInterruptController{"interrupt controller", reset_interrupt_controller,
                                  connect_interrupt_controller, nullptr};
const Device kTimer{"timer", reset_timer, connect_timer, nullptr};
const Device kBiosClock{"BIOS clock", nullptr, connect_timer_services, nullptr};
const Device kKeyboard{"keyboard", reset_keyboard, connect_keyboard, nullptr};
const Device kSpeaker{"speaker", reset_speaker, connect_speaker, nullptr};
const Device kMouse{"mouse", nullptr, connect_mouse, nullptr};
const Device kPrinter{"printer", reset_printer, connect_printer, nullptr};

}  // namespace pc

// SPDX-License-Identifier: MIT
// What the parts of the video layer share: the BIOS data area fields the video BIOS keeps, the ROM
// layout, the mode set, and pixel access for the BIOS services.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/machine/machine_state.h"
#include "platform/pc.h"
#include "platform/video/rom_fonts.h"

namespace pc {

// Fields of the BIOS data area (segment 0040h) that the video BIOS keeps.
namespace video_bda {
inline constexpr uint32_t kEquipment = 0x410;
inline constexpr uint32_t kMode = 0x449;
inline constexpr uint32_t kColumns = 0x44A;      // word
inline constexpr uint32_t kPageSize = 0x44C;     // word
inline constexpr uint32_t kPageStart = 0x44E;    // word
inline constexpr uint32_t kCursorPos = 0x450;    // 8 words: column low, row high
inline constexpr uint32_t kCursorShape = 0x460;  // word: end line low, start line high
inline constexpr uint32_t kActivePage = 0x462;
inline constexpr uint32_t kCrtcPort = 0x463;  // word
inline constexpr uint32_t kModeControl = 0x465;
inline constexpr uint32_t kColourSelect = 0x466;
inline constexpr uint32_t kRowsMinusOne = 0x484;
inline constexpr uint32_t kCharHeight = 0x485;  // word
inline constexpr uint32_t kEgaInfo = 0x487;
inline constexpr uint32_t kEgaSwitches = 0x488;
inline constexpr uint32_t kVgaFlags = 0x489;
inline constexpr uint32_t kDccIndex = 0x48A;
}  // namespace video_bda

inline uint8_t mem8(const MachineState& m, uint32_t linear) {
  return m.memory[linear & (kMemorySize - 1)];
}
inline void set_mem8(MachineState& m, uint32_t linear, uint8_t v) {
  m.memory[linear & (kMemorySize - 1)] = v;
}
inline uint16_t mem16(const MachineState& m, uint32_t linear) {
  return static_cast<uint16_t>(mem8(m, linear) | (mem8(m, linear + 1) << 8));
}
inline void set_mem16(MachineState& m, uint32_t linear, uint16_t v) {
  set_mem8(m, linear, static_cast<uint8_t>(v & 0xFF));
  set_mem8(m, linear + 1, static_cast<uint8_t>(v >> 8));
}

// The 8-pixel-wide font of a cell height (8, 14 or 16) in ROM.
inline const uint8_t* rom_font8(const MachineState& m, unsigned height) {
  const uint16_t offset = height >= 16   ? video_rom::kFont8x16
                          : height >= 14 ? video_rom::kFont8x14
                                         : video_rom::kFont8x8;
  return &m.memory[video_rom::kBase + offset];
}

// Sets a mode as the BIOS does (AL with bit 7 "keep memory", BX passed on). Returns false for a
// mode this adapter's BIOS does not know; nothing changes then.
bool set_video_mode(MachineState& m, uint8_t al, uint16_t bx);

// The standard palette registers and DAC of the current mode.
void load_mode_palette(MachineState& m);

// The hardware cursor shape from a BIOS cursor shape (CX of function 01h).
void program_cursor_shape(MachineState& m, uint16_t shape);
// The hardware cursor position from the BIOS's cursor of the active page.
void program_cursor_position(MachineState& m);

// Pixels of the current graphics mode, straight in video memory (the BIOS's own access).
uint8_t get_pixel(const MachineState& m, unsigned x, unsigned y);
void put_pixel(MachineState& m, unsigned x, unsigned y, uint8_t colour);

// The int 10h services.
void video_bios(MachineState& m, Registers& r);

// Port handlers of the adapter.
uint8_t vga_port_read(MachineState& m, uint16_t port);
void vga_port_write(MachineState& m, uint16_t port, uint8_t value);

}  // namespace pc

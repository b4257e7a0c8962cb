// SPDX-License-Identifier: MIT
// The process's tables of port handlers, interrupt vectors and the video memory window. Devices
// connect their handlers here; program calls in pc.h are dispatched through them.
#pragma once

#include <cstdint>

#include "platform/machine/process_state.h"
#include "platform/pc.h"

namespace pc {

void connect_ports(uint16_t first, uint16_t last, PortReader reader, PortWriter writer);

// The default handler of a vector: a BIOS or DOS service (getvect returns it until replaced).
void connect_service(uint8_t vector, InterruptHandler handler);

// The part of A0000h-BFFFFh that the video adapter decodes now, as [first, end) linear addresses.
// Outside it that range is ordinary memory (text memory at B8000h lives there).
void connect_video_memory(MemoryReader reader, MemoryWriter writer, MemoryBlockWriter block_writer = nullptr,
                          MemoryBlockReader block_reader = nullptr);
void set_video_window(uint32_t first, uint32_t end);

// Unchecked access to ordinary memory for platform code that has checked the range itself.
uint8_t* memory_at(uint32_t linear);

// Ends the program with a message naming the address: the one way a stray access ends.
[[noreturn]] void stray_access(uint32_t linear, const char* what);

// The interrupt flag as the safe point and the handlers' return see it.
bool interrupts_enabled();
void set_interrupt_flag(bool on);

// The exit code of a program ended by a stray memory access.
inline constexpr int kStrayAccessExitCode = 250;

}  // namespace pc

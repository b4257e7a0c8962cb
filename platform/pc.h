// SPDX-License-Identifier: MIT
// The PC as a program sees it: I/O ports, memory by segment and offset, interrupt services with a
// register block, interrupt vectors and the interrupt flag. This is the whole of the machine that
// program code may use; the DOS and BIOS conveniences in dos/dos_api.h are built on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// The register block of int86, in the style of the DOS C compilers' REGS/SREGS.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, es = 0, ds = 0, flags = 0;

  static constexpr uint16_t kCarry = 0x0001;
  static constexpr uint16_t kZero = 0x0040;

  constexpr uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  constexpr uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  constexpr uint8_t bl() const { return static_cast<uint8_t>(bx & 0xFF); }
  constexpr uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  constexpr uint8_t cl() const { return static_cast<uint8_t>(cx & 0xFF); }
  constexpr uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  constexpr uint8_t dl() const { return static_cast<uint8_t>(dx & 0xFF); }
  constexpr uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  constexpr void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  constexpr void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  constexpr void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  constexpr void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  constexpr void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  constexpr void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  constexpr void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
  constexpr void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
  constexpr bool carry() const { return flags & kCarry; }
  constexpr bool zero() const { return flags & kZero; }
  constexpr void set_carry(bool on) { flags = on ? (flags | kCarry) : (flags & ~kCarry); }
  constexpr void set_zero(bool on) { flags = on ? (flags | kZero) : (flags & ~kZero); }
};

// An interrupt handler: a BIOS or DOS service, or a program's own routine installed with setvect.
// Hardware interrupts pass a scratch register block.
using InterruptHandler = void (*)(Registers&);

// Calls the handler of vector `vector` with the registers, as the INT instruction does.
void int86(uint8_t vector, Registers& regs);

InterruptHandler getvect(uint8_t vector);
void setvect(uint8_t vector, InterruptHandler handler);

// The interrupt flag of the running program (CLI/STI).
void disable();
void enable();

uint8_t inportb(uint16_t port);
uint16_t inport(uint16_t port);  // low byte from port, high byte from port + 1
void outportb(uint16_t port, uint8_t value);
void outport(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1

uint8_t peekb(uint16_t segment, uint16_t offset);
uint16_t peek(uint16_t segment, uint16_t offset);
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
void poke(uint16_t segment, uint16_t offset, uint16_t value);

// A far pointer: a linear address in the machine's first megabyte. Every access is checked; one
// outside the machine ends the program with a message naming the address.
struct FarPtr {
  uint32_t linear = 0;

  constexpr uint16_t segment() const { return static_cast<uint16_t>(linear >> 4); }
  constexpr uint16_t offset() const { return static_cast<uint16_t>(linear & 0xF); }
  constexpr FarPtr operator+(uint32_t n) const { return FarPtr{linear + n}; }
  constexpr bool operator==(const FarPtr&) const = default;

  uint8_t read(uint32_t index = 0) const;
  void write(uint32_t index, uint8_t value) const;
  // A host pointer to `length` bytes of ordinary memory (not the video window). Checked once here.
  uint8_t* host(std::size_t length) const;
};

constexpr FarPtr MK_FP(uint16_t segment, uint16_t offset) {
  return FarPtr{(static_cast<uint32_t>(segment) << 4) + offset};
}

// Block moves between machine memory and the program (video window included).
void copy_to_far(FarPtr destination, const uint8_t* source, std::size_t length);
void copy_from_far(uint8_t* destination, FarPtr source, std::size_t length);
void movedata(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
              uint16_t destination_offset, std::size_t length);

// Display memory as host memory, for programs that write whole frames at a time: a host pointer to
// `length` bytes of the video window at `address` when the adapter maps them one to one onto its
// memory there (the chained 256-colour mode with plain writes to every plane), else null. After
// writing through it, video_block_written() lets the front ends see the change.
uint8_t* video_block(FarPtr address, std::size_t length);
void video_block_written();

// Sound of the program: stereo frames of signed 16-bit samples (left, right) at kSoundRate into
// the machine's sound ring, which the window plays mixed with the speaker. Only the window can
// sound: in the terminal and headless, sound_available() is false. The ring has one writer, which
// may be a thread of the program's own.
inline constexpr int kSoundRate = 44100;
bool sound_available();
// While on, the ring's frames are heard; off, what it still holds is dropped.
void sound_play(bool on);
// Copies as many of `count` frames as fit; returns how many it copied.
uint32_t sound_write(const int16_t* frames, uint32_t count);

// Ends the running program with a DOS exit code (int 21h function 4Ch does the same).
[[noreturn]] void terminate_program(int exit_code);

}  // namespace pc

// Every program has an entry `int NAME_main(int argc, char** argv)`, registered in the executable's
// table of programs; DOS calls it with the DOS command line split into words (argv[0] is the
// program's DOS path) when a program file naming it is started.

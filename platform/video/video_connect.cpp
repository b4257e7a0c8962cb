// SPDX-License-Identifier: MIT
// Power-on of the adapter and its connection to this process's io bus: ports, int 10h and the
// video memory window.
#include <cstring>
#include <new>

#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/video/adapter.h"
#include "platform/video/vga_memory.h"
#include "platform/video/video_device.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

// The machine this process is attached to, for the per-access handlers: no check, no call (they
// are connected only once there is one).
MachineState& attached() {
  return *process().machine;
}

// The memory map of this process learns the adapter's window from the shared state, never from a
// copy of its own: a child program may have changed it meanwhile.
void publish_window(const VideoState& v) {
  set_video_window(v.window_first, v.window_end);
}

uint8_t read_port(uint16_t port) {
  return vga_port_read(attached(), port);
}

void write_port(uint16_t port, uint8_t value) {
  vga_port_write(attached(), port, value);
  // Only the sequencer and graphics controller data ports can move the window.
  if (port == 0x3C5 || port == 0x3CF) publish_window(video_state(attached()));
}

// The graphics controller on its own handler: the planar line writer sets the bit mask for every
// pixel, so that path is kept short.
void write_gc_port(uint16_t port, uint8_t value) {
  VideoState& v = video_state(attached());
  if (port == 0x3CE) {
    v.gc_index = value;
    return;
  }
  if ((v.gc_index & 0x0F) == 8) {
    v.gc[8] = value;
    v.plain_write = plain_write_of(v.gc);
    return;
  }
  vga_port_write(attached(), port, value);
  publish_window(v);
}

uint8_t read_memory(uint32_t linear) {
  return vga_read(video_state(attached()), linear);
}
void write_memory(uint32_t linear, uint8_t value) {
  vga_write(video_state(attached()), linear, value);
}
void write_memory_block(uint32_t linear, const uint8_t* bytes, uint32_t count) {
  vga_write_block(video_state(attached()), linear, bytes, count);
}
void read_memory_block(uint32_t linear, uint8_t* bytes, uint32_t count) {
  vga_read_block(video_state(attached()), linear, bytes, count);
}

void int10(Registers& r) {
  video_bios(attached(), r);
  publish_window(video_state(attached()));
}

}  // namespace

void reset_video(MachineState& m, const MachineOptions&) {
  make_layer_state<VideoState>(m.video);  // registers only: video memory stays as the fresh region has it
  std::memcpy(&m.memory[video_rom::kBase + kRomFontsOffset], kRomFonts, kRomFontsSize);
  uint8_t table[16];
  static_functionality_table(m.adapter, table);
  std::memcpy(&m.memory[video_rom::kBase + video_rom::kFunctionalityTable], table, sizeof table);
  // The option ROM's signature: 55h AAh and its size in 512-byte blocks (32 KiB).
  m.memory[video_rom::kBase] = 0x55;
  m.memory[video_rom::kBase + 1] = 0xAA;
  m.memory[video_rom::kBase + 2] = 0x40;
  set_video_mode(m, adapter_is_mono(m.adapter) ? 0x07 : 0x03, 0);
}

void connect_video() {
  MachineState& m = machine();
  // CRT controller and status of a monochrome card, the VGA's own ports, the colour CRT
  // controller, CGA mode and colour select, status.
  connect_ports(0x3B4, 0x3B5, read_port, write_port);
  connect_ports(0x3BA, 0x3BA, read_port, write_port);
  connect_ports(0x3C0, 0x3CF, read_port, write_port);
  connect_ports(0x3D4, 0x3D5, read_port, write_port);
  connect_ports(0x3D8, 0x3DA, read_port, write_port);
  connect_ports(0x3CE, 0x3CF, read_port, write_gc_port);
  connect_service(0x10, int10);
  connect_video_memory(read_memory, write_memory, write_memory_block, read_memory_block);
  publish_window(video_state(m));
}

void publish_video_window() {
  publish_window(video_state(attached()));
}

const Device kVideoAdapter{"video adapter", reset_video, connect_video, nullptr};

}  // namespace pc

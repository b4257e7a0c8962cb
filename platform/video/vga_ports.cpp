// SPDX-License-Identifier: MIT
// The adapter's I/O ports: sequencer (3C4h/3C5h), graphics controller (3CEh/3CFh), attribute
// controller (3C0h/3C1h, its flip-flop reset by reading the input status register), DAC (3C6h to
// 3C9h), CRT controller (3D4h/3D5h, 3B4h/3B5h on a monochrome card), the Tseng bank register
// 3CDh and the input status register.
#include "platform/machine/machine.h"
#include "platform/video/adapter.h"
#include "platform/video/retrace.h"
#include "platform/video/vga_memory.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

bool paradise_unlocked(const VideoState& v) {
  return (v.gc[0x0F] & 0x07) == 0x05;
}

void write_gc(MachineState& m, uint8_t value) {
  VideoState& v = video_state(m);
  const uint8_t index = v.gc_index & 0x0F;
  if (index == 8) {
    // The bit mask changes with every pixel of a planar line writer: keep this short.
    v.gc[8] = value;
    v.plain_write = plain_write_of(v.gc);
    return;
  }
  if (index >= 0x09 && index <= 0x0E && !(m.adapter == AdapterKind::svga_paradise && paradise_unlocked(v)))
    return;
  v.gc[index] = value;
  update_memory_path(m);
}

uint8_t read_gc(const MachineState& m) {
  const VideoState& v = video_state(m);
  const uint8_t index = v.gc_index & 0x0F;
  if (index >= 0x09 && index <= 0x0E && !(m.adapter == AdapterKind::svga_paradise && paradise_unlocked(v)))
    return 0xFF;
  return v.gc[index];
}

void write_attribute(MachineState& m, uint8_t value) {
  VideoState& v = video_state(m);
  if (v.attr_flipflop == 0) {
    v.attr_index = value & 0x3F;  // bit 5: the palette address source; clear blanks the picture
  } else {
    const uint8_t index = v.attr_index & 0x1F;
    if (index < 0x10) {
      v.attr[index] = value & 0x3F;
    } else if (index < sizeof v.attr) {
      v.attr[index] = value;
    }
  }
  v.attr_flipflop ^= 1;
  note_picture_change(machine());
}

void write_dac_data(MachineState& m, uint8_t value) {
  VideoState& v = video_state(m);
  if (!adapter_has_dac(m.adapter)) return;
  v.dac_pending[v.dac_write_step] = value & 0x3F;
  if (++v.dac_write_step == 3) {
    for (unsigned c = 0; c < 3; ++c) v.dac[v.dac_write_index][c] = v.dac_pending[c];
    v.dac_write_step = 0;
    ++v.dac_write_index;
    note_picture_change(machine());
  }
}

uint8_t read_dac_data(MachineState& m) {
  VideoState& v = video_state(m);
  if (!adapter_has_dac(m.adapter)) return 0xFF;
  const uint8_t value = v.dac[v.dac_read_index][v.dac_read_step];
  if (++v.dac_read_step == 3) {
    v.dac_read_step = 0;
    ++v.dac_read_index;
  }
  return value;
}

void write_crtc(MachineState& m, uint8_t value) {
  VideoState& v = video_state(m);
  v.crtc[v.crtc_index & 0x3F] = value;
  note_picture_change(machine());
}

// The CRT controller answers at 3B4h on a monochrome card, at 3D4h otherwise (misc output bit 0).
bool crtc_port_matches(const VideoState& v, uint16_t port) {
  const bool colour = v.misc_output & 1;
  return colour ? (port & 0xFFF0) == 0x3D0 : (port & 0xFFF0) == 0x3B0;
}

}  // namespace

uint8_t vga_port_read(MachineState& m, uint16_t port) {
  VideoState& v = video_state(m);
  switch (port) {
    case 0x3C0:
      return v.attr_index;
    case 0x3C1:
      return (v.attr_index & 0x1F) < sizeof v.attr ? v.attr[v.attr_index & 0x1F] : 0;
    case 0x3C2:
      return 0x10;  // input status 0: the switch sense of a colour display
    case 0x3C4:
      return v.seq_index;
    case 0x3C5:
      return v.seq[v.seq_index & 7];
    case 0x3C6:
      return v.dac_mask;
    case 0x3C7:
      return v.dac_reading ? 0x03 : 0x00;
    case 0x3C8:
      return v.dac_write_index;
    case 0x3C9:
      return read_dac_data(m);
    case 0x3CA:
      return v.feature_control;
    case 0x3CC:
      return v.misc_output;
    case 0x3CD:
      return m.adapter == AdapterKind::svga ? v.tseng_bank : 0xFF;
    case 0x3CE:
      return v.gc_index;
    case 0x3CF:
      return read_gc(m);
    default:
      break;
  }
  if (!crtc_port_matches(v, port)) return 0xFF;
  switch (port & 0x0F) {
    case 0x04:
      return v.crtc_index;
    case 0x05:
      return v.crtc[v.crtc_index & 0x3F];
    case 0x0A:
      v.attr_flipflop = 0;
      return read_input_status(v);
    default:
      return 0xFF;
  }
}

void vga_port_write(MachineState& m, uint16_t port, uint8_t value) {
  VideoState& v = video_state(m);
  switch (port) {
    case 0x3C0:
      write_attribute(m, value);
      return;
    case 0x3C2:
      v.misc_output = value;
      return;
    case 0x3C4:
      v.seq_index = value;
      return;
    case 0x3C5:
      v.seq[v.seq_index & 7] = value;
      update_memory_path(m);
      note_picture_change(machine());
      return;
    case 0x3C6:
      v.dac_mask = value;
      note_picture_change(machine());
      return;
    case 0x3C7:
      v.dac_read_index = value;
      v.dac_read_step = 0;
      v.dac_reading = 1;
      return;
    case 0x3C8:
      v.dac_write_index = value;
      v.dac_write_step = 0;
      v.dac_reading = 0;
      return;
    case 0x3C9:
      write_dac_data(m, value);
      return;
    case 0x3CD:
      if (m.adapter == AdapterKind::svga) {
        v.tseng_bank = value;
        update_banks(m);
      }
      return;
    case 0x3CE:
      v.gc_index = value;
      return;
    case 0x3CF:
      write_gc(m, value);
      return;
    default:
      break;
  }
  if (!crtc_port_matches(v, port)) return;
  switch (port & 0x0F) {
    case 0x04:
      v.crtc_index = value;
      return;
    case 0x05:
      write_crtc(m, value);
      return;
    case 0x08:
      v.cga_mode_control = value;
      note_picture_change(machine());
      return;
    case 0x09:
      v.cga_colour_select = value;
      note_picture_change(machine());
      return;
    case 0x0A:
      v.feature_control = value;
      return;
    default:
      return;
  }
}

}  // namespace pc

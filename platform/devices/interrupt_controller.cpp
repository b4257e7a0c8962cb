// SPDX-License-Identifier: MIT
// The 8259 interrupt controller, ports 20h-21h: requests, masks, in-service bits and the EOI that
// lets the next request of the same or lower priority through.
#include "platform/devices/devices.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

bool deliverable(const PicState& pic) {
  PicState copy = pic;
  return pic_acknowledge(copy) >= 0;
}

// The safe point looks for requests only when something is due; a request that an EOI or an
// unmasking lets through is due now.
void note_released_request(const PicState& pic) {
  if (deliverable(pic)) request_safe_point_check();
}

void end_of_interrupt(PicState& pic) {
  for (int i = 0; i < 8; ++i) {
    if (pic.isr & (1 << i)) {
      pic.isr = static_cast<uint8_t>(pic.isr & ~(1 << i));
      return;
    }
  }
}

void write_command(PicState& pic, uint8_t value) {
  if (value & 0x10) {  // ICW1: start of initialisation
    pic.icw1 = value;
    pic.imr = 0;
    pic.isr = 0;
    pic.irr = 0;
    pic.read_isr = 0;
    pic.init_step = 2;
    return;
  }
  if (value & 0x08) {  // OCW3: which register port 20h reads
    if (value & 0x02) pic.read_isr = value & 0x01;
    return;
  }
  switch (value >> 5) {  // OCW2
    case 1:              // non-specific EOI
    case 5:              // the same, with rotation (priorities stay fixed here)
      end_of_interrupt(pic);
      break;
    case 3:  // specific EOI
    case 7:
      pic.isr = static_cast<uint8_t>(pic.isr & ~(1 << (value & 7)));
      break;
    default:
      break;
  }
}

void write_data(PicState& pic, uint8_t value) {
  const bool single = pic.icw1 & 0x02;
  const bool wants_icw4 = pic.icw1 & 0x01;
  switch (pic.init_step) {
    case 2:
      pic.vector_base = value & 0xF8;
      pic.init_step = single ? (wants_icw4 ? 4 : 0) : 3;
      break;
    case 3:
      pic.init_step = wants_icw4 ? 4 : 0;
      break;
    case 4:
      pic.init_step = 0;
      break;
    default:
      pic.imr = value;
      break;
  }
}

uint8_t pic_port_read(uint16_t port) {
  return pic_read(devices_state(machine()).pic, port);
}
void pic_port_write(uint16_t port, uint8_t value) {
  PicState& pic = devices_state(machine()).pic;
  const bool was_deliverable = deliverable(pic);
  pic_write(pic, port, value);
  if (!was_deliverable) note_released_request(pic);
}

}  // namespace

void pic_end_of_interrupt(PicState& pic) {
  const bool was_deliverable = deliverable(pic);
  end_of_interrupt(pic);
  if (!was_deliverable) note_released_request(pic);
}

void pic_raise(PicState& pic, int irq) {
  pic.irr = static_cast<uint8_t>(pic.irr | (1 << irq));
}

int pic_acknowledge(PicState& pic) {
  for (int i = 0; i < 8; ++i) {
    const uint8_t bit = static_cast<uint8_t>(1 << i);
    if (pic.isr & bit) return -1;  // this one or a higher priority is in service
    if ((pic.irr & bit) && !(pic.imr & bit)) {
      pic.irr = static_cast<uint8_t>(pic.irr & ~bit);
      pic.isr = static_cast<uint8_t>(pic.isr | bit);
      return i;
    }
  }
  return -1;
}

uint8_t pic_read(const PicState& pic, uint16_t port) {
  if (port == 0x21) return pic.imr;
  return pic.read_isr ? pic.isr : pic.irr;
}

void pic_write(PicState& pic, uint16_t port, uint8_t value) {
  if (port == 0x21) {
    write_data(pic, value);
  } else {
    write_command(pic, value);
  }
}

int pic_take_irq() {
  return pic_acknowledge(devices_state(machine()).pic);
}

void connect_interrupt_controller() {
  connect_ports(0x20, 0x21, pic_port_read, pic_port_write);
}

}  // namespace pc

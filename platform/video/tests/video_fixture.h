// SPDX-License-Identifier: MIT
// A machine with a chosen adapter, reached through the program interface as a program reaches it.
#pragma once

#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/renderer.h"
#include "tests/support/machine_fixture.h"

namespace pc::video_test {

inline void make_machine(AdapterKind adapter) {
  MachineOptions options = bh_test::in_process_options();
  options.adapter = adapter;
  bh_test::make_in_process_machine(options);
}

inline void set_mode(uint8_t mode, uint16_t bx = 0) {
  Registers r;
  r.ax = mode;
  r.bx = bx;
  int86(0x10, r);
}

inline void gc(uint8_t index, uint8_t value) {
  outport(0x3CE, static_cast<uint16_t>(value << 8 | index));
}
inline void seq(uint8_t index, uint8_t value) {
  outport(0x3C4, static_cast<uint16_t>(value << 8 | index));
}

// One plane's byte at an offset of the A000h window (read mode 0 with read map select).
inline uint8_t plane_byte(unsigned plane, uint16_t offset) {
  gc(5, 0);
  gc(4, static_cast<uint8_t>(plane));
  return peekb(0xA000, offset);
}

inline void set_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  outportb(0x3C8, index);
  outportb(0x3C9, r);
  outportb(0x3C9, g);
  outportb(0x3C9, b);
}

inline Picture render() {
  Picture p;
  render_display(machine(), p, true);
  return p;
}

inline uint32_t pixel(const Picture& p, int x, int y) {
  return p.pixels[static_cast<std::size_t>(y) * p.width + x];
}

class VideoTest : public ::testing::Test {
 protected:
  void TearDown() override { release_machine(); }
};

}  // namespace pc::video_test

// SPDX-License-Identifier: MIT
// A still picture for watching the front ends (the platform's second demonstration): mode 12h
// (640x480, 16 colours, planar) with the 16
// colours as vertical bars, left to right in the upper half and right to left in the lower half.
// It waits for a key and ends. With the argument "beep" it first sounds the speaker (BEL through
// the BIOS teletype); with "mouse" its exit code is the mouse driver's count of left button
// presses plus ten times that of the right button. With "blink" it shows a text screen instead,
// with a blinking line and the cursor, the still screen that costs a front end the most.
#include <cstddef>
#include <string_view>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/entries.h"

namespace {

constexpr int kBytesPerRow = 80;
constexpr int kRows = 480;
constexpr int kBarBytes = kBytesPerRow / 16;

int colour_at(int row, int byte) {
  const int bar = byte / kBarBytes;
  return row < kRows / 2 ? bar : 15 - bar;
}

}  // namespace

// Mode 3 with a line in the blink attribute and the cursor below it; waits for a key.
int blinking_text() {
  pc::Registers r;
  r.ax = 0x0003;
  pc::int86(0x10, r);
  const std::string_view line = "Press any key";
  for (std::size_t i = 0; i < line.size(); ++i) {
    pc::pokeb(0xB800, static_cast<uint16_t>((10 * 80 + 33 + i) * 2), static_cast<uint8_t>(line[i]));
    pc::pokeb(0xB800, static_cast<uint16_t>((10 * 80 + 33 + i) * 2 + 1), 0x8E);
  }
  r = {};
  r.ax = 0x0200;
  r.dx = 0x0C21;  // row 12, column 33
  pc::int86(0x10, r);
  r = {};
  pc::int86(0x16, r);
  return 0;
}

int frontend_picture_main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "blink") return blinking_text();
  pc::Registers r;
  if (argc > 1 && std::string_view(argv[1]) == "beep") {
    r.ax = 0x0E07;
    pc::int86(0x10, r);
    r = {};
  }
  r.ax = 0x0012;
  pc::int86(0x10, r);
  for (int plane = 0; plane < 4; ++plane) {
    pc::outportb(0x3C4, 2);  // sequencer map mask: one plane at a time
    pc::outportb(0x3C5, static_cast<uint8_t>(1 << plane));
    for (int row = 0; row < kRows; ++row) {
      for (int byte = 0; byte < kBytesPerRow; ++byte) {
        const bool on = (colour_at(row, byte) >> plane) & 1;
        pc::pokeb(0xA000, static_cast<uint16_t>(row * kBytesPerRow + byte), on ? 0xFF : 0x00);
      }
    }
  }
  pc::outportb(0x3C4, 2);
  pc::outportb(0x3C5, 0x0F);
  const bool mouse = argc > 1 && std::string_view(argv[1]) == "mouse";
  if (mouse) {
    r = {};
    pc::int86(0x33, r);  // reset the driver: counts start at zero
    // A file READY in the current folder says the counts have started, for a test that clicks.
    uint16_t handle = 0;
    if (pc::dos_create("READY", 0, handle) == pc::kDosOk) pc::dos_close(handle);
  }
  r = {};
  pc::int86(0x16, r);  // wait for a key
  if (!mouse) return 0;
  int presses[2] = {};
  for (int button = 0; button < 2; ++button) {
    r = {};
    r.ax = 0x0005;
    r.bx = static_cast<uint16_t>(button);
    pc::int86(0x33, r);
    presses[button] = r.bx;
  }
  return presses[0] + 10 * presses[1];
}

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/devices/devices_internal.h"
#include "platform/devices/keys.h"
#include "platform/devices/tests/device_machine.h"
#include "platform/tape/tape.h"

namespace pc {
namespace {

using MouseTest = DeviceMachineTest;

Registers call33(uint16_t function, uint16_t bx = 0) {
  Registers r;
  r.ax = function;
  r.bx = bx;
  int86(0x33, r);
  return r;
}

TEST_F(MouseTest, ResetReportsATwoButtonMouse) {
  const Registers r = call33(0x00);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
}

TEST_F(MouseTest, PressCountsSinceTheLastQueryPerButton) {
  call33(0x00);
  mouse_move(100, 50);
  mouse_button(0, true);
  mouse_button(0, false);
  mouse_move(200, 60);
  mouse_button(0, true);  // still held
  mouse_button(1, true);
  mouse_button(1, false);

  Registers r = call33(0x05, 0);
  EXPECT_EQ(r.ax, 0x0001);  // left held now
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(r.cx, 200);  // where the last press was
  EXPECT_EQ(r.dx, 60);
  EXPECT_EQ(call33(0x05, 0).bx, 0);  // counted once
  EXPECT_EQ(call33(0x05, 1).bx, 1);
  EXPECT_EQ(call33(0x06, 0).bx, 1);
  EXPECT_EQ(call33(0x06, 1).bx, 1);
  mouse_button(0, true);  // a press while held is no press
  EXPECT_EQ(call33(0x05, 0).bx, 0);

  r = call33(0x03);
  EXPECT_EQ(r.bx, 0x0001);
  EXPECT_EQ(r.cx, 200);
  EXPECT_EQ(r.dx, 60);
}

TEST_F(MouseTest, PositionIsKeptInsideTheRange) {
  call33(0x00);
  mouse_move(5000, -3);
  Registers r = call33(0x03);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 0);
  r.ax = 0x08;
  r.cx = 10;
  r.dx = 20;
  int86(0x33, r);
  EXPECT_EQ(call33(0x03).dx, 10);
}

TEST_F(MouseTest, ResetFitsTheRangeToTheVideoMode) {
  struct Case {
    uint8_t mode, columns, rows_minus_one, char_height;
    uint16_t max_x, max_y;
  };
  const Case cases[] = {
      {0x03, 80, 24, 16, 639, 199}, {0x13, 40, 24, 8, 639, 199},    {0x12, 80, 29, 16, 639, 479},
      {0x10, 80, 24, 14, 639, 349}, {0x37, 128, 47, 16, 1023, 767},
  };
  MachineState& m = machine();
  for (const auto& c : cases) {
    m.memory[0x449] = c.mode;
    m.memory[0x44A] = c.columns;
    m.memory[0x484] = c.rows_minus_one;
    m.memory[0x485] = c.char_height;
    call33(0x00);
    mouse_move(5000, 5000);
    const Registers r = call33(0x03);
    EXPECT_EQ(r.cx, c.max_x) << int(c.mode);
    EXPECT_EQ(r.dx, c.max_y) << int(c.mode);
  }
}

TEST_F(MouseTest, TapeClicksArePressAndRelease) {
  call33(0x00);
  ASSERT_FALSE(load_tape(machine(), "mouse:right", "/").has_value());
  Registers r;
  r.set_ah(0x01);
  int86(0x16, r);  // any machine call plays the tape's mouse action
  const Registers press = call33(0x05, 1);
  EXPECT_EQ(press.ax, 0);  // released again
  EXPECT_EQ(press.bx, 1);
  EXPECT_EQ(call33(0x06, 1).bx, 1);
}

}  // namespace
}  // namespace pc

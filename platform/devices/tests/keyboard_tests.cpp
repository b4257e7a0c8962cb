// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/keys.h"
#include "platform/devices/tests/device_machine.h"
#include "platform/machine/program.h"
#include "platform/tape/tape.h"

namespace pc {
namespace {

using KeyboardTest = DeviceMachineTest;

Registers call16(uint8_t function) {
  Registers r;
  r.set_ah(function);
  int86(0x16, r);
  return r;
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeysInOrderAndWrapsAround) {
  for (uint16_t i = 0; i < 15; ++i) EXPECT_TRUE(keyboard_push(static_cast<uint16_t>(0x1E00 + i))) << i;
  EXPECT_FALSE(keyboard_push(0x3920));  // full: the key is lost, as the PC beeps and drops it
  for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(call16(0x00).ax, 0x1E00 + i);
  EXPECT_TRUE(keyboard_empty());
  // Many more keys than slots, one at a time, pass the end of the buffer several times.
  for (uint16_t i = 0; i < 40; ++i) {
    ASSERT_TRUE(keyboard_push(static_cast<uint16_t>(0x2000 + i)));
    ASSERT_EQ(call16(0x00).ax, 0x2000 + i);
  }
}

TEST_F(KeyboardTest, StatusLeavesTheKeyAndSetsZeroFlagWhenEmpty) {
  EXPECT_TRUE(call16(0x01).zero());
  EXPECT_TRUE(call16(0x11).zero());
  keyboard_push(0x2348);
  Registers r = call16(0x01);
  EXPECT_FALSE(r.zero());
  EXPECT_EQ(r.ax, 0x2348);
  EXPECT_EQ(call16(0x01).ax, 0x2348);  // still there
  EXPECT_EQ(call16(0x00).ax, 0x2348);
  EXPECT_TRUE(call16(0x01).zero());
}

TEST_F(KeyboardTest, OriginalFunctionsSkipKeysOfTheEnhancedKeyboard) {
  keyboard_push(*key_word(PcKey::F11));
  keyboard_push(*key_word(PcKey::Enter, {false, false, true}));
  keyboard_push(*key_word(PcKey::F10, {false, false, true}));
  EXPECT_EQ(call16(0x00).ax, 0x7100);  // F11 and Alt+Enter are passed over
  EXPECT_TRUE(keyboard_empty());

  keyboard_push(0x8500);
  keyboard_push(0x9800);  // Alt+Up
  keyboard_push(0x4800);
  EXPECT_EQ(call16(0x11).ax, 0x8500);
  EXPECT_EQ(call16(0x10).ax, 0x8500);
  EXPECT_EQ(call16(0x10).ax, 0x9800);
  EXPECT_EQ(call16(0x10).ax, 0x4800);

  keyboard_push(0x48E0);  // a grey cursor key stored by function 05h
  EXPECT_EQ(call16(0x01).ax, 0x4800);
  EXPECT_EQ(call16(0x10).ax, 0x48E0);
}

TEST_F(KeyboardTest, BlockingReadWaitsForTheTapesKey) {
  ASSERT_FALSE(load_tape(machine(), "x Alt+F10", "/").has_value());
  EXPECT_EQ(call16(0x00).ax, 0x2D78);
  EXPECT_EQ(call16(0x10).ax, 0x7100);
}

TEST_F(KeyboardTest, StoreKeyFunctionFillsTheBuffer) {
  for (int i = 0; i < 15; ++i) {
    Registers r;
    r.set_ah(0x05);
    r.cx = 0x1C0D;
    int86(0x16, r);
    EXPECT_EQ(r.al(), 0) << i;
  }
  Registers r;
  r.set_ah(0x05);
  r.cx = 0x011B;
  int86(0x16, r);
  EXPECT_EQ(r.al(), 1);  // full
}

TEST_F(KeyboardTest, CtrlBreakEmptiesTheBufferAndIsTakenOnce) {
  for (char c : {'a', 'b', 'c'}) keyboard_push(*key_word_for_char(static_cast<uint8_t>(c)));
  keyboard_break();
  EXPECT_TRUE(keyboard_empty());
  EXPECT_NE(machine().memory[0x471] & 0x80, 0);
  // The next safe point runs int 1Bh and int 23h for it; ask directly before any machine call.
  EXPECT_TRUE(take_break_request());
  EXPECT_FALSE(take_break_request());
}

int g_break_calls = 0;
void count_break(Registers&) {
  ++g_break_calls;
}

TEST_F(KeyboardTest, CtrlBreakReachesTheProgramsHandler) {
  g_break_calls = 0;
  setvect(0x23, count_break);
  keyboard_push(0x1E61);
  keyboard_break();
  EXPECT_TRUE(call16(0x01).zero());  // the key typed before the break is gone
  EXPECT_EQ(g_break_calls, 1);
}

TEST_F(KeyboardTest, SpoiltPointersAreMendedOnTheNextKey) {
  MachineState& m = machine();
  m.memory[0x41A] = 0x01;  // a program wrote nonsense into the head pointer
  m.memory[0x41B] = 0x00;
  EXPECT_TRUE(keyboard_push(0x1E61));
  EXPECT_EQ(call16(0x00).ax, 0x1E61);
}

TEST_F(KeyboardTest, KeysFromTwoThreadsArriveWholeAndInOrder) {
  MachineState& m = machine();
  constexpr int kPerThread = 3000;
  auto producer = [&m](uint16_t tag) {
    for (int i = 0; i < kPerThread; ++i) {
      while (!keyboard_buffer_push(m, static_cast<uint16_t>(tag | i))) std::this_thread::yield();
    }
  };
  std::thread a(producer, 0x0000), b(producer, 0x8000);
  int next[2] = {0, 0};
  for (int taken = 0; taken < 2 * kPerThread;) {
    const auto w = keyboard_buffer_take(m);
    if (!w) {
      std::this_thread::yield();
      continue;
    }
    const int who = *w >> 15;
    ASSERT_EQ(*w & 0x7FFF, next[who]) << "from producer " << who;
    ++next[who];
    ++taken;
  }
  a.join();
  b.join();
  EXPECT_FALSE(keyboard_buffer_take(m).has_value());
}

}  // namespace
}  // namespace pc

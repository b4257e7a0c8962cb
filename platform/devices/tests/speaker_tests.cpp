// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/devices/keys.h"
#include "platform/devices/tests/device_machine.h"
#include "platform/machine/io_bus.h"

namespace pc {
namespace {

using SpeakerTest = DeviceMachineTest;

TEST_F(SpeakerTest, BeepsAreCountedForTheFrontEnds) {
  speaker_beep();
  EXPECT_EQ(machine().flags.beep_count.load(), 1u);
  // A program's own tone: timer 2 gated onto the speaker through port 61h.
  outportb(0x61, inportb(0x61) | 0x03);
  outportb(0x61, inportb(0x61) | 0x03);  // still sounding: the same tone
  EXPECT_EQ(machine().flags.beep_count.load(), 2u);
  outportb(0x61, inportb(0x61) & 0xFC);
  outportb(0x61, inportb(0x61) | 0x03);
  EXPECT_EQ(machine().flags.beep_count.load(), 3u);
}

TEST_F(SpeakerTest, RefreshBitToggles) {
  const uint8_t first = inportb(0x61) & 0x10;
  bool toggled = false;
  for (int i = 0; i < 10 && !toggled; ++i) toggled = (inportb(0x61) & 0x10) != first;
  EXPECT_TRUE(toggled);  // delay loops that wait on it make progress
}

}  // namespace
}  // namespace pc

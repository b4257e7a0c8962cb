// SPDX-License-Identifier: MIT
// A machine made in the test's own process: headless, virtual time, every layer connected.
#pragma once

#include <gtest/gtest.h>

#include "platform/machine/machine.h"

namespace bh_test {

class InProcessMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::MachineOptions options;
    options.display = pc::DisplayKind::none;
    options.clock = pc::ClockMode::virtual_time;
    ASSERT_FALSE(pc::create_machine(options).has_value());
    pc::connect_machine();
  }
  void TearDown() override { pc::release_machine(); }
};

}  // namespace bh_test

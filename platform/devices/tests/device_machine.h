// SPDX-License-Identifier: MIT
// A headless machine on virtual time for the device tests, made fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/machine.h"
#include "platform/machine/options.h"

namespace pc {

class DeviceMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.display = DisplayKind::none;
    options_.clock = ClockMode::virtual_time;
    adjust_options(options_);
    ASSERT_FALSE(create_machine(options_).has_value());
    connect_machine();
  }
  void TearDown() override { release_machine(); }
  virtual void adjust_options(MachineOptions&) {}

  MachineOptions options_;
};

}  // namespace pc

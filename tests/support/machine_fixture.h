// SPDX-License-Identifier: MIT
// A machine made in the test's own process: headless, virtual time, every layer connected. The one
// fixture of the in-process tests; a test changes the options it needs in adjust_options.
#pragma once

#include <gtest/gtest.h>

#include "platform/machine/machine.h"

namespace bh_test {

inline pc::MachineOptions in_process_options() {
  pc::MachineOptions options;
  options.display = pc::DisplayKind::none;
  options.clock = pc::ClockMode::virtual_time;
  return options;
}

// Makes the machine and connects this process to it.
inline void make_in_process_machine(const pc::MachineOptions& options) {
  ASSERT_FALSE(pc::create_machine(options).has_value());
  pc::connect_machine();
}

class InProcessMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    options_ = in_process_options();
    adjust_options(options_);
    make_in_process_machine(options_);
  }
  void TearDown() override { pc::release_machine(); }
  virtual void adjust_options(pc::MachineOptions&) {}

  pc::MachineOptions options_;
};

}  // namespace bh_test

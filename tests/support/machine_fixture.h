// SPDX-License-Identifier: MIT
// A machine made in the test's own process: headless, virtual time, every layer connected. The one
// fixture of the in-process tests; a test changes the options it needs in adjust_options.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/machine/machine.h"

namespace bh_test {

inline pc::MachineOptions in_process_options() {
  return pc::headless_options();
}

// Makes the machine and connects this process to it.
inline void make_in_process_machine(const pc::MachineOptions& options) {
  ASSERT_FALSE(pc::make_headless_machine(options).has_value());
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

// SPDX-License-Identifier: MIT
// A headless machine on virtual time for the device tests, made fresh for each test.
#pragma once

#include "tests/support/machine_fixture.h"

namespace pc {

using DeviceMachineTest = bh_test::InProcessMachine;

}  // namespace pc

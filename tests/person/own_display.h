// SPDX-License-Identifier: MIT
// An X server of a test's own: Xvfb picks a free display itself (-displayfd), so runs beside other
// virtual displays on the machine never end up on one another's server.
#pragma once

#include <string>

#include "tests/support/run_pc.h"

namespace person_test {

// Writes x.sh into `dir` and returns the command prefix that runs a command on a fresh virtual
// display of `screen` (WxHxD), then stops it; the prefix passes the command's exit code on.
std::string on_own_display(const bh_test::ScratchDir& dir, const std::string& screen = "1280x1024x24");

bool have_command(const char* name);

}  // namespace person_test

// SPDX-License-Identifier: MIT
// What the menu programs' end-to-end tests share: a run under the launcher in a scratch disk
// folder, golden screens, and the command lines of the event log.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_pc.h"

namespace menus_test {

// Runs `program` (with its arguments) under the headless launcher in `dir` with `tape`; the
// screen at the end is in end.txt and end.attr, the event log in log.
bh_test::PcRun run_with_tape(const bh_test::ScratchDir& dir, const std::string& tape,
                             const std::vector<std::string>& program,
                             const std::vector<std::string>& options = {});

// The command lines that reached the command interpreter, in order.
std::vector<std::string> command_lines(const bh_test::ScratchDir& dir);

// Compares the snapshot pair NAME.txt / NAME.attr of `dir` with the golden screen
// tests/menus/expected/GOLDEN.txt / .attr; on a difference the actual screen is written beside the
// test's working folder as GOLDEN-ACTUAL.txt / .attr and the first differing rows are reported.
void expect_screen(const bh_test::ScratchDir& dir, const std::string& name, const std::string& golden);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace menus_test

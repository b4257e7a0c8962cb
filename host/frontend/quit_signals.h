// SPDX-License-Identifier: MIT
// SIGINT, SIGTERM and SIGHUP for the front ends that do not own a terminal (the window and
// headless): the first asks the machine to quit with 128 + the signal, so the running program and
// any child end at their next call into the machine and the end-of-run snapshots are written; a
// second one ends the process at once.
#pragma once

namespace pc {

void install_quit_signals();
void restore_quit_signals();

}  // namespace pc

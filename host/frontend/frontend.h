// SPDX-License-Identifier: MIT
// Front ends show the shared machine and feed it input. The program runs on a second thread while
// the front end keeps the main thread, and the front end ends when the program has ended.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/machine/options.h"

namespace pc {

// The program's side: runs it and returns its exit code.
using ProgramRun = std::function<int()>;

// Runs `program` under the chosen front end and returns its exit code.
int run_with_frontend(DisplayKind display, const ProgramRun& program);

// Each front end: runs until `finished` becomes true (set when the program has ended).
void run_none_frontend(const std::atomic<bool>& finished);
void run_tty_frontend(const std::atomic<bool>& finished);
void run_sdl_frontend(const std::atomic<bool>& finished);

// Whether an SDL display / a terminal can be used, and the front end `auto` chooses (the window
// with a display, else the terminal; the page's own in the page).
bool sdl_display_available();
// Why no window can be opened (SDL's own reason), or nothing when one can.
std::optional<std::string> sdl_display_problem();
bool tty_available();
DisplayKind automatic_display();

// Called by a front end once it can show and sound the machine (the window and its sound device
// are open); the program is started then, so its first moments are seen and heard.
void frontend_ready();

}  // namespace pc

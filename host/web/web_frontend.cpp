// SPDX-License-Identifier: MIT
// The launcher's session in the page. There is one thread: the machine runs on the browser's main
// thread and gives the browser its turn where it waits (platform/machine/host_wait_web.cpp), while
// the page's script (page.js) draws, sounds and types through host.h between those turns.
#include <emscripten.h>

#include "host/frontend/frontend.h"

namespace pc {
namespace {

// The program has ended and the machine is still there: the page draws its last picture (a run may
// end, by a key tape's quit say, between two of its turns).
// clang-format off
EM_JS(void, web_program_ended, (), {
  if (Module.onProgramEnd) Module.onProgramEnd();
});
// clang-format on

}  // namespace

DisplayKind automatic_display() {
  return DisplayKind::web;
}

bool sdl_display_available() {
  return false;
}

bool tty_available() {
  return false;
}

void frontend_ready() {}

int run_with_frontend(DisplayKind, const ProgramRun& program) {
  const int code = program();
  web_program_ended();
  return code;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// The launcher's session in the page. There is one thread: the machine runs on the browser's main
// thread and gives the browser its turn where it waits (platform/machine/host_wait_web.cpp), while
// the page's script (page.js) draws, sounds and types through host.h between those turns.
#include <emscripten.h>

#include "host/frontend/frontend.h"
#include "platform/host.h"

namespace pc {
namespace {

// The program has ended and the machine is still there: the page draws its last picture (a run may
// end, by a key tape's quit say, between two of its turns).
// clang-format off
EM_JS(void, web_program_ended, (), {
  if (Module.onProgramEnd) Module.onProgramEnd();
});
// clang-format on

bool g_sound = false;

}  // namespace

// Whether the page can sound (it has Web Audio), for the machine made next: its programs then
// play from their start, and are heard once the page's audio runs (at the first key or click).
extern "C" EMSCRIPTEN_KEEPALIVE void web_offer_sound(int available) {
  g_sound = available != 0;
}

DisplayKind automatic_display() {
  return DisplayKind::web;
}

bool sdl_display_available() {
  return false;
}

std::optional<std::string> sdl_display_problem() {
  return std::string("the page has no window of its own");
}

bool tty_available() {
  return false;
}

void frontend_ready() {}

int run_with_frontend(DisplayKind, const ProgramRun& program) {
  host::set_sound_available(g_sound);
  const int code = program();
  web_program_ended();
  return code;
}

}  // namespace pc

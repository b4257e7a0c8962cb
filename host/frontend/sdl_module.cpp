// SPDX-License-Identifier: MIT
// The window front end lives in a module of its own (bh_sdl_frontend.so beside pc), opened only
// when a window is wanted: SDL and the fifty libraries it brings are then loaded, and a run
// without a window does not pay for them. The module reaches the machine through host.h, whose
// functions pc exports.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/frontend/frontend.h"
#include "platform/machine/program_folder.h"

namespace pc {
namespace {

using DisplayAvailable = bool (*)();
using RunWindow = void (*)(const std::atomic<bool>*);

// The module, opened once; nullptr (with the reason printed) when it cannot be.
void* sdl_module() {
  static void* module = [] {
    const std::string path = program_folder() + "/bh_sdl_frontend.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) std::fprintf(stderr, "pc: cannot open a window: %s\n", dlerror());
    return handle;
  }();
  return module;
}

template <typename Entry>
Entry sdl_entry(const char* name) {
  void* module = sdl_module();
  return module == nullptr ? nullptr : reinterpret_cast<Entry>(dlsym(module, name));
}

}  // namespace

bool sdl_display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  const auto available = sdl_entry<DisplayAvailable>("bh_sdl_display_available");
  return available != nullptr && available();
}

void run_sdl_frontend(const std::atomic<bool>& finished) {
  const auto run = sdl_entry<RunWindow>("bh_run_sdl_frontend");
  if (run == nullptr) {
    frontend_ready();
    run_none_frontend(finished);
    return;
  }
  run(&finished);
}

}  // namespace pc

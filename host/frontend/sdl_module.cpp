// SPDX-License-Identifier: MIT
// The window front end lives in a module of its own (bh_sdl_frontend.so beside pc), opened only
// when a window is wanted: SDL and the fifty libraries it brings are then loaded, and a run
// without a window does not pay for them. The module reaches the machine through host.h, whose
// functions pc exports.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/frontend/frontend.h"
#include "platform/machine/program_folder.h"

namespace pc {
namespace {

using DisplayAvailable = bool (*)();
using DisplayError = const char* (*)();
using RunWindow = void (*)(const std::atomic<bool>*);

// Why the module could not be opened (empty while it could).
std::string& module_error() {
  static std::string error;
  return error;
}

// The module, opened once; nullptr (with the reason kept) when it cannot be.
void* sdl_module() {
  static void* module = [] {
    const std::string path = program_folder() + "/bh_sdl_frontend.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      module_error() = why != nullptr ? why : "the window's module " + path + " cannot be loaded";
    }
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

std::optional<std::string> sdl_display_problem() {
  const auto available = sdl_entry<DisplayAvailable>("bh_sdl_display_available");
  if (available == nullptr)
    return module_error().empty() ? "the window's module is incomplete" : module_error();
  if (available()) return std::nullopt;
  const auto error = sdl_entry<DisplayError>("bh_sdl_display_error");
  const char* why = error != nullptr ? error() : nullptr;
  return why != nullptr && *why != '\0' ? std::string(why) : std::string("SDL gives no reason");
}

bool sdl_display_available() {
  // Without a display named there is nothing to try, and no need to load SDL to learn it.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  return !sdl_display_problem();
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

// SPDX-License-Identifier: MIT
#include "platform/lazy/lazy_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace pc {
namespace {

[[noreturn]] void cannot_load(const char* what) {
  std::fprintf(stderr, "pc: %s\n", what != nullptr ? what : "a library could not be loaded");
  std::fflush(stderr);
  _exit(127);
}

}  // namespace

void* LazyLibrary::symbol(const char* name) {
  std::call_once(opened_, [this] { handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
  if (handle_ == nullptr) cannot_load(dlerror());
  void* function = dlsym(handle_, name);
  if (function == nullptr) cannot_load(dlerror());
  return function;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// A shared library of the system opened where it is first needed rather than when the process
// starts, so a run that never needs it never loads it (a headless run loads no sound, terminal or
// PNG library). The library is not linked: a small file of forwarders (`lazy_xmp.cpp`, ...)
// defines each function the code calls under the library's own name and declaration, and each
// forwarder finds the library's function at its first call. Callers keep calling the library as
// its header says.
#pragma once

#include <mutex>

namespace pc {

class LazyLibrary {
 public:
  explicit constexpr LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The library's function `name`. A library or function that cannot be had ends the process
  // with a message, as the dynamic loader would have refused to start it.
  void* symbol(const char* name);

 private:
  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

// The library's function of the forwarder `Forwarder`'s type, found once.
template <auto Forwarder>
decltype(Forwarder) lazy_function(LazyLibrary& library, const char* name) {
  static const auto function = reinterpret_cast<decltype(Forwarder)>(library.symbol(name));
  return function;
}

}  // namespace pc

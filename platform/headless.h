// SPDX-License-Identifier: MIT
// A machine with no front end, made in this process: the one the tests, the fuzz targets and the
// benchmarks run programs' procedures on.
#pragma once

#include <optional>
#include <string>

#include "platform/machine/options.h"

namespace pc {

// No front end, virtual time; the rest as a plain machine has it.
MachineOptions headless_options();

// Makes a machine of `options` (with no front end, whatever they say) and connects every layer;
// the error when it could not be made. release_machine() ends it.
std::optional<std::string> make_headless_machine(MachineOptions options = headless_options());

// The same for a scope: made in the constructor (or an error kept), released when it goes.
class HeadlessMachine {
 public:
  explicit HeadlessMachine(const MachineOptions& options = headless_options());
  ~HeadlessMachine();
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;
  const std::optional<std::string>& error() const { return error_; }

 private:
  std::optional<std::string> error_;
};

}  // namespace pc

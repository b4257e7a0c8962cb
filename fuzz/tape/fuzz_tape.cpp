// SPDX-License-Identifier: MIT
// Any bytes as a key tape: parsed into a machine's tape, or refused with a message; never more.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/tape/tape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const auto state = [] {
    auto m = std::make_unique<pc::MachineState>();
    pc::reset_tape(*m, pc::MachineOptions{});
    return m;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto error = pc::load_tape(*state, text, "/base")) {
    if (error->empty()) __builtin_trap();  // a refusal always says why
  }
  return 0;
}

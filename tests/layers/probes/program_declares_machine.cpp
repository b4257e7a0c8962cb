// SPDX-License-Identifier: MIT
// A program that declares a function of the machine's own and calls it, past the interface
// headers: the symbol check must refuse it.
#include "platform/pc.h"

namespace pc {
void request_safe_point_check();
}  // namespace pc

int program_probe() {
  pc::request_safe_point_check();
  return 0;
}

// SPDX-License-Identifier: MIT
// The machine core calling the recorder above it: the symbol check must refuse it.
namespace pc {
void stop_recording();
void machine_probe() {
  stop_recording();
}
}  // namespace pc

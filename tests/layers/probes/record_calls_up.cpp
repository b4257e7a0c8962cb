// SPDX-License-Identifier: MIT
// The recorder calling the key tape, which it does not link: the symbol check must refuse it.
namespace pc {
bool tape_finished();
bool record_probe() {
  return tape_finished();
}
}  // namespace pc

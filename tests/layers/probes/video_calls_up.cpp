// SPDX-License-Identifier: MIT
// The video layer calling the key tape above it: the symbol check must refuse it.
namespace pc {
bool tape_finished();
bool video_probe() {
  return tape_finished();
}
}  // namespace pc

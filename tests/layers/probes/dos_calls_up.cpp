// SPDX-License-Identifier: MIT
// DOS calling the video layer, which it does not link: the symbol check must refuse it.
namespace pc {
void connect_video();
void dos_probe() {
  connect_video();
}
}  // namespace pc

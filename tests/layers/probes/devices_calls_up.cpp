// SPDX-License-Identifier: MIT
// The devices calling the video layer above them: the symbol check must refuse it.
namespace pc {
void connect_video();
void devices_probe() {
  connect_video();
}
}  // namespace pc

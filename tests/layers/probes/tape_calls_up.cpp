// SPDX-License-Identifier: MIT
// The key tape calling DOS, which it does not link: the symbol check must refuse it.
namespace pc {
void connect_dos();
void tape_probe() {
  connect_dos();
}
}  // namespace pc

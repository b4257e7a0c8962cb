// SPDX-License-Identifier: MIT
// Keys through the BIOS keyboard services (int 16h) and the key-code rule.
#include "platform/pc.h"
#include "programs/console/console.h"

namespace console {

std::string poll_key() {
  pc::Registers r;
  r.set_ah(0x01);  // key waiting? ZF set when not
  pc::int86(0x16, r);
  if (r.zero()) return {};
  r = {};
  r.set_ah(0x00);  // take it: AL character, AH scan code
  pc::int86(0x16, r);
  if (r.al() == 0) return std::string{'\0', static_cast<char>(r.ah())};
  return std::string(1, static_cast<char>(r.al()));
}

int key_code(std::string_view key) {
  if (key.empty()) return 0;
  return static_cast<unsigned char>(key.back());
}

int wait_key() {
  // Keys pressed before the question are not answers to it.
  while (!poll_key().empty()) {
  }
  std::string key;
  while (key.empty()) key = poll_key();
  return key_code(key);
}

void wait_for_space() {
  while (poll_key() != " ") {
  }
}

}  // namespace console

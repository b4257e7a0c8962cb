// SPDX-License-Identifier: MIT
// make_module FILE: writes the music module.
#include <cstdio>
#include <fstream>

#include "disk/music/tune.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_module FILE\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = music::write_mod(music::compose_module());
  if (bytes.empty()) {
    std::fprintf(stderr, "make_module: the tune does not fit the module format\n");
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_module: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

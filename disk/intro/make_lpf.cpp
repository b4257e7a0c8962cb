// SPDX-License-Identifier: MIT
// Writes the intro animation as an LPF file: make_lpf OUTPUT
#include <cstdio>

#include "disk/intro/intro_animation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_lpf OUTPUT\n");
    return 2;
  }
  const lpf::Bytes file = lpf::encode_animation(intro::intro_frames(), intro::intro_options());
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "make_lpf: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

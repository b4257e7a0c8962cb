// SPDX-License-Identifier: MIT
// Writes a program file of the disk: `make_program_file MODULE PATH`. Whatever is at PATH (an older
// build's link, say) is removed first, never written through.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "formats/program_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_program_file MODULE PATH\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = formats::program_file_bytes(argv[1]);
  if (bytes.empty()) {
    std::fprintf(stderr, "make_program_file: '%s' cannot name a module\n", argv[1]);
    return 2;
  }
  unlink(argv[2]);
  std::FILE* out = std::fopen(argv[2], "wbx");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[2]);
    unlink(argv[2]);
    return 1;
  }
  return 0;
}

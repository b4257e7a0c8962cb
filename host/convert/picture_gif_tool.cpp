// SPDX-License-Identifier: MIT
// picture_gif FROM TO [--dither]: the GIF87a the launcher hands the machine for a picture, made
// by the same code, for the tests (the screen of the one against the other) and the benchmark.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/convert/convert_picture.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--dither") != 0)) {
    std::fputs("usage: picture_gif FROM TO [--dither]\n", stderr);
    return 2;
  }
  std::string what;
  const pc::ConvertOutcome outcome = pc::convert_picture_file(argv[1], argv[2], argc == 4, what);
  if (outcome == pc::ConvertOutcome::untouched) {
    std::fprintf(stderr, "%s: not a picture to convert\n", argv[1]);
    return 1;
  }
  std::fprintf(outcome == pc::ConvertOutcome::made ? stdout : stderr, "%s %s\n", argv[1], what.c_str());
  return outcome == pc::ConvertOutcome::made ? 0 : 1;
}

// SPDX-License-Identifier: MIT
// Build tool: renders the ROM fonts and writes them as a C++ source of bytes for the video layer.
//   make_rom_fonts FONT_DIR OUTPUT.cpp
#include <cstdio>
#include <vector>

#include "platform/video/rom_fonts.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_rom_fonts FONT_DIR OUTPUT.cpp\n");
    return 2;
  }
  std::vector<uint8_t> rom(pc::video_rom::kSize, 0);
  pc::render_rom_fonts(rom.data(), argv[1]);  // a missing font is reported and stays blank
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out,
               "// Made by make_rom_fonts from the fonts in %s: do not edit.\n"
               "#include \"platform/video/rom_fonts.h\"\n\n"
               "namespace pc {\nconst uint8_t kRomFonts[kRomFontsSize] = {\n",
               argv[1]);
  for (uint32_t i = 0; i < pc::kRomFontsSize; ++i) {
    std::fprintf(out, "%u,%s", rom[pc::kRomFontsOffset + i], i % 32 == 31 ? "\n" : "");
  }
  std::fprintf(out, "};\n}  // namespace pc\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

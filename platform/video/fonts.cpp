// SPDX-License-Identifier: MIT
// The ROM fonts, rendered from the TrueType conversions of the PC's ROM fonts (Debian's fonts-pc) at
// their exact pixel size and mapped from code page 437 through Unicode. This runs once, at build
// time (make_rom_fonts); the machine copies the result into its video ROM as plain bytes, so no
// program loads FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/video/rom_fonts.h"

namespace pc {
namespace {

struct FontFile {
  const char* name;
  unsigned width, height;
  uint16_t rom_offset;
};

constexpr FontFile kFonts[] = {
    {"Px_IBM_CGA.ttf", 8, 8, video_rom::kFont8x8},    {"Px_IBM_EGA8.ttf", 8, 14, video_rom::kFont8x14},
    {"Px_IBM_VGA8.ttf", 8, 16, video_rom::kFont8x16}, {"Px_IBM_VGA9.ttf", 9, 16, video_rom::kFont9x16},
    {"Px_IBM_MDA.ttf", 9, 14, video_rom::kFont9x14},
};

// Sets one pixel of a glyph row in ROM: bytes for 8-wide fonts, words (bit 15 leftmost) for 9-wide.
void set_glyph_pixel(uint8_t* glyph, const FontFile& font, unsigned x, unsigned y) {
  if (font.width == 8) {
    glyph[y] |= static_cast<uint8_t>(0x80 >> x);
  } else {
    uint16_t row;
    std::memcpy(&row, glyph + 2 * y, 2);
    row |= static_cast<uint16_t>(0x8000 >> x);
    std::memcpy(glyph + 2 * y, &row, 2);
  }
}

bool render_font(FT_Library library, uint8_t* rom_image, const char* font_dir, const FontFile& font) {
  const std::string path = std::string(font_dir) + "/" + font.name;
  FT_Face face;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "pc: font %s is missing (install fonts-pc); its characters stay blank\n",
                 path.c_str());
    return false;
  }
  // These fonts are drawn on a grid of 100 font units a pixel.
  const unsigned ppem = (face->units_per_EM + 50) / 100;
  const int ascender = face->ascender * static_cast<int>(ppem) / face->units_per_EM;
  const unsigned cell_height =
      static_cast<unsigned>((face->ascender - face->descender) * static_cast<int>(ppem) / face->units_per_EM);
  bool ok = FT_Set_Pixel_Sizes(face, 0, ppem) == 0;
  if (ok && cell_height != font.height) {
    std::fprintf(stderr, "pc: font %s has %u-pixel cells, not %u\n", path.c_str(), cell_height, font.height);
  }
  const unsigned bytes_per_row = font.width == 8 ? 1 : 2;
  uint8_t* rom = rom_image + font.rom_offset;
  std::memset(rom, 0, 256u * font.height * bytes_per_row);
  for (unsigned code = 1; ok && code < 256; ++code) {
    const FT_UInt index = FT_Get_Char_Index(face, cp437_to_unicode(static_cast<uint8_t>(code)));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    uint8_t* glyph = rom + code * font.height * bytes_per_row;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = ascender - face->glyph->bitmap_top + static_cast<int>(row);
      if (y < 0 || y >= static_cast<int>(font.height)) continue;
      const uint8_t* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int x = face->glyph->bitmap_left + static_cast<int>(col);
        if (x < 0 || x >= static_cast<int>(font.width)) continue;
        if (bits[col / 8] & (0x80 >> (col % 8)))
          set_glyph_pixel(glyph, font, static_cast<unsigned>(x), static_cast<unsigned>(y));
      }
    }
  }
  FT_Done_Face(face);
  return ok;
}

}  // namespace

bool render_rom_fonts(uint8_t* rom_image, const char* font_dir) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "pc: FreeType failed to start; the fonts stay blank\n");
    return false;
  }
  bool all = true;
  for (const FontFile& font : kFonts) all = render_font(library, rom_image, font_dir, font) && all;
  FT_Done_FreeType(library);
  return all;
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// The video ROM's layout and its fonts. The fonts are rendered once, at build time, by
// make_rom_fonts (FreeType, from the fonts-pc files) and compiled into the video layer as bytes.
#pragma once

#include <cstdint>

namespace pc {

// The video ROM at C000h: fonts and the static functionality table, written at power-on.
namespace video_rom {
inline constexpr uint32_t kBase = 0xC0000;
inline constexpr uint32_t kSize = 0x8000;
inline constexpr uint16_t kSegment = 0xC000;
inline constexpr uint16_t kFunctionalityTable = 0x0040;  // 16 bytes
inline constexpr uint16_t kFont8x8 = 0x1000;             // 256 x 8 bytes
inline constexpr uint16_t kFont8x14 = 0x1800;            // 256 x 14 bytes
inline constexpr uint16_t kFont8x16 = 0x2800;            // 256 x 16 bytes
inline constexpr uint16_t kFont9x16 = 0x4000;            // 256 x 16 words, bit 15 the left column
inline constexpr uint16_t kFont9x14 = 0x6000;            // 256 x 14 words (monochrome text)
}  // namespace video_rom

// The fonts' part of the ROM, from the first font to the end of the last.
inline constexpr uint32_t kRomFontsOffset = video_rom::kFont8x8;
inline constexpr uint32_t kRomFontsSize = video_rom::kFont9x14 + 256 * 14 * 2 - kRomFontsOffset;

// The rendered fonts: the ROM's bytes from kRomFontsOffset (made at build time).
extern const uint8_t kRomFonts[kRomFontsSize];

// Renders the fonts into `rom_image` (the 32 KiB of the video ROM) from the TrueType files in
// `font_dir`. A missing file is reported on standard error and its font stays blank; false then.
bool render_rom_fonts(uint8_t* rom_image, const char* font_dir);

}  // namespace pc

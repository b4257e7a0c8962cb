// SPDX-License-Identifier: MIT
// Reading the shown picture back from video memory: the band under the dialogue texts, whole lines
// at one byte per pixel, single planes, and the 16 palette registers as RGB.
#pragma once

#include <cstdint>

namespace gifview {

// Lines first..last, all save.width columns, between the screen and the save block's start:
// byte per pixel in 256-colour modes, planes 3, 2, 1, 0 one after another in 16-colour modes.
void save_band(int first, int last);
void restore_band(int first, int last);
// Lines first..last into the save block's start at one byte per pixel.
void gather_lines(int first, int last);

// Reading planes directly: read mode 0, then each plane chosen with the read map select.
void begin_plane_reads();
void select_read_plane(int plane);
// `count` bytes of the selected plane from plane byte `offset`; bytes past the window read as 0.
void read_plane_bytes(uint32_t offset, uint8_t* to, uint32_t count);

// 16 entries of red, green and blue (0, 85, 170 or 255) from ega_palette.
void ega_palette_to_rgb(uint8_t table[48]);

// The bytes the planar band of `lines` lines takes in the save block.
uint32_t planar_band_bytes(int lines);

}  // namespace gifview

// SPDX-License-Identifier: MIT
#include "programs/gifview/colour_mapping.h"

#include <cstdlib>
#include <cstring>

#include "programs/gifview/picture_state.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

// Completes a register set when fewer than 16 shared EGA values were found.
constexpr uint8_t kFillList[16] = {0x27, 0x00, 0x01, 0x02, 0x04, 0x03, 0x05, 0x06,
                                   0x07, 0x38, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

int component_bits(uint8_t c, int primary, int secondary) {
  if (c < 64) return 0;
  if (c < 128) return secondary;
  if (c < 192) return primary;
  return primary | secondary;
}

int rgb_distance(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

int level_distance(EgaLevels a, EgaLevels b) {
  const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

void pick_text_colour_256() {
  PictureState& pic = viewer().pic;
  int best = -1, best_distance = 0;
  for (int i = 1; i < 16; ++i) {
    const int d = rgb_distance(pic.palette[i], pic.palette[0]);
    if (d > best_distance) {
      best_distance = d;
      best = i;
    }
  }
  if (best > 0) pic.text_color = static_cast<uint16_t>(best);
}

void pick_text_colour_16() {
  PictureState& pic = viewer().pic;
  const EgaLevels zero = ega_levels(pic.ega_palette_base[0]);
  int best = -1, best_distance = 0;
  for (int i = 1; i < 16; ++i) {
    const int d = level_distance(ega_levels(pic.ega_palette_base[i]), zero);
    if (d > best_distance) {
      best_distance = d;
      best = i;
    }
  }
  if (best > 0) pic.text_color = static_cast<uint16_t>(best);
}

void quantise_into_cube(int n) {
  PictureState& pic = viewer().pic;
  for (int i = 0; i < n; ++i) {
    int q[3];
    for (int c = 0; c < 3; ++c) {
      const int v = pic.active_palette[i][c];
      q[c] = v / 50 + (v % 50 >= 26 ? 1 : 0);
    }
    pic.pixel_map[i] = static_cast<uint8_t>(36 * q[0] + 6 * q[1] + q[2]);
  }
}

void make_colour_cube() {
  PictureState& pic = viewer().pic;
  int i = 0;
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b, ++i) {
        pic.palette[i][0] = static_cast<uint8_t>(50 * r);
        pic.palette[i][1] = static_cast<uint8_t>(50 * g);
        pic.palette[i][2] = static_cast<uint8_t>(50 * b);
      }
    }
  }
}

int map_256(int n) {
  PictureState& pic = viewer().pic;
  if (pic.first_image) {
    if (pic.palette_source == 2) {
      if (n == 256) {
        make_colour_cube();
      } else if (pic.active_palette != pic.palette) {
        std::memcpy(pic.palette, pic.active_palette, 3 * static_cast<std::size_t>(n));
      }
    }
    pick_text_colour_256();
    if (pic.palette_source == 2 && n == 256) quantise_into_cube(n);
    return pic.color_count;
  }
  if (pic.palette_source == 1 || n < 256) {
    for (int i = 0; i < n; ++i) {
      int best = 0, best_distance = 1000;
      for (int j = 0; j < pic.color_count; ++j) {
        const int d = rgb_distance(pic.active_palette[i], pic.palette[j]);
        if (d < best_distance) {
          best_distance = d;
          best = j;
          if (d == 0) break;
        }
      }
      pic.pixel_map[i] = static_cast<uint8_t>(best);
    }
  } else {
    quantise_into_cube(n);
  }
  return pic.color_count;
}

int nearest_register(uint8_t ega) {
  PictureState& pic = viewer().pic;
  const EgaLevels want = ega_levels(ega);
  int best = 0, best_distance = 255;
  for (int slot = 0; slot < 16; ++slot) {
    const int d = level_distance(want, ega_levels(pic.ega_palette_base[slot]));
    if (d < best_distance) {
      best_distance = d;
      best = slot;
    }
  }
  return best;
}

// The first image's 16 registers from its n colours (`value`, as EGA values): its distinct
// values when there are no more than 16, else the most used of them, then values of the fill list.
// A colour whose value is already a register's is marked in `placed`. Returns the distinct count.
int choose_ega_registers(const uint8_t* value, int n, bool* placed) {
  PictureState& pic = viewer().pic;
  uint8_t distinct[256];
  uint16_t first_colour[256], count[256];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    int j = 0;
    while (j < k && distinct[j] != value[i]) ++j;
    if (j < k) {
      placed[i] = true;
      ++count[j];
    } else {
      distinct[k] = value[i];
      first_colour[k] = static_cast<uint16_t>(i);
      count[k] = 1;
      ++k;
    }
  }
  if (k <= 16) {
    for (int j = 0; j < k; ++j) pic.ega_palette_base[j] = distinct[j];
    return k;
  }
  int filled = 0;
  while (filled < 16) {
    int best = -1;
    for (int j = 0; j < k; ++j) {
      if (!placed[first_colour[j]] && (best < 0 || count[j] > count[best])) best = j;
    }
    if (best < 0 || count[best] <= 1) break;
    pic.ega_palette_base[filled++] = distinct[best];
    placed[first_colour[best]] = true;
  }
  for (int f = 0; f < 16 && filled < 16; ++f) {
    bool present = false;
    for (int s = 0; s < filled; ++s) present = present || pic.ega_palette_base[s] == kFillList[f];
    if (!present) pic.ega_palette_base[filled++] = kFillList[f];
  }
  return k;
}

// Each colour to the register of its own value where one is (the placed ones), else the nearest.
void map_to_registers(const uint8_t* value, int n, bool* placed) {
  PictureState& pic = viewer().pic;
  for (int i = 0; i < n; ++i) {
    if (!placed[i]) continue;
    int slot = 0;
    while (slot < 16 && pic.ega_palette_base[slot] != value[i]) ++slot;
    if (slot < 16) {
      pic.pixel_map[i] = static_cast<uint8_t>(slot);
    } else {
      placed[i] = false;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (!placed[i]) pic.pixel_map[i] = static_cast<uint8_t>(nearest_register(value[i]));
  }
}

int map_16(int n) {
  PictureState& pic = viewer().pic;
  if (n == 2) {
    pic.ega_palette_base[0] = pic.ega_palette[0] = 0x00;
    pic.ega_palette_base[1] = pic.ega_palette[1] = 0x07;
    pic.text_color = 7;
    return 2;
  }
  uint8_t value[256] = {};
  bool placed[256] = {};
  for (int i = 0; i < n; ++i) value[i] = ega_value_of(pic.active_palette[i]);

  int result = n;
  if (pic.first_image && n <= 16) {
    for (int i = 0; i < n; ++i) pic.ega_palette_base[i] = pic.ega_palette[i] = value[i];
  } else {
    if (pic.first_image) result = choose_ega_registers(value, n, placed);
    map_to_registers(value, n, placed);
  }
  std::memcpy(pic.ega_palette, pic.ega_palette_base, 16);
  if (pic.ega_hi_mode) {
    for (int i = 0; i < 16; ++i) {
      const EgaLevels l = ega_levels(pic.ega_palette[i]);
      pic.palette[i][0] = static_cast<uint8_t>(l.red * 85);
      pic.palette[i][1] = static_cast<uint8_t>(l.green * 85);
      pic.palette[i][2] = static_cast<uint8_t>(l.blue * 85);
    }
  }
  if (pic.first_image) pick_text_colour_16();
  return result;
}

}  // namespace

EgaLevels ega_levels(uint8_t v) {
  return EgaLevels{static_cast<uint8_t>(2 * ((v >> 2) & 1) + ((v >> 5) & 1)),
                   static_cast<uint8_t>(2 * ((v >> 1) & 1) + ((v >> 4) & 1)),
                   static_cast<uint8_t>(2 * (v & 1) + ((v >> 3) & 1))};
}

uint8_t ega_value_of(const uint8_t rgb[3]) {
  return static_cast<uint8_t>(component_bits(rgb[0], 0x04, 0x20) | component_bits(rgb[1], 0x02, 0x10) |
                              component_bits(rgb[2], 0x01, 0x08));
}

int map_colours(int n) {
  PictureState& pic = viewer().pic;
  if (!pic.active_palette) pic.active_palette = pic.palette;
  for (int i = 0; i < 256; ++i) pic.pixel_map[i] = static_cast<uint8_t>(i);
  if (n > 256) n = 256;
  return pic.vga_mode_selected ? map_256(n) : map_16(n);
}

}  // namespace gifview

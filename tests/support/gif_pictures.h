// SPDX-License-Identifier: MIT
// Test pictures as GIF files in memory, written with the viewer's own GIF writer: the colour
// tables and pixel patterns the tests and benchmarks draw them with, so a test can work out what
// each pixel should be from the same function the picture was made with.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bh_test {

using Bytes = std::vector<uint8_t>;

// Component c (0 red, 1 green, 2 blue) of colour i: the EGA's levels for up to 16 colours, a ramp
// for more.
uint8_t test_colour(int colours, int i, int c);
// `colours` entries of test_colour, 3 bytes an entry.
Bytes test_colour_table(int colours);

// Diagonal bands stepping through the colours every `across` pixels and every `down` lines; with
// noise_every, about one pixel in noise_every is scattered noise, so packers meet short runs too.
struct Bands {
  int across = 1, down = 1;
  int noise_every = 0;
  uint8_t operator()(int x, int y, int colours) const;
};

// A w x h plasma, row after row: long runs and gradients, as photographs reduced to a palette.
Bytes plasma_pixels(int w, int h, int colours);

// A colour cube of 256 colours (8 levels of red, 8 of green, 4 of blue), the palette a photograph
// was often reduced to.
Bytes cube_colour_table();

// A w x h photograph as it looks reduced to a palette: a smooth scene of every hue with fine
// texture, Floyd-Steinberg dithered to `table` (3 bytes a colour), so neighbouring pixels differ
// nearly everywhere (about 5 bits a pixel once packed, against the plasma's 1 to 2).
Bytes photo_pixels(int w, int h, const Bytes& table);

// The w x h pixels row after row.
Bytes pixels_of(int w, int h, const std::function<uint8_t(int x, int y)>& pixel);

// A one-image GIF file of the pixels (w x h, row after row) through the writer's entry point, its
// encoder buffered in `buffer_size` bytes; nothing when the writer gives up.
std::optional<Bytes> encode_gif(int w, int h, const Bytes& colour_table, const Bytes& pixels,
                                uint32_t buffer_size, bool interlaced = false);

// The usual test picture: test_colour_table's colours in the bands.
std::optional<Bytes> band_picture(int w, int h, int colours, const Bands& bands, uint32_t buffer_size);

}  // namespace bh_test

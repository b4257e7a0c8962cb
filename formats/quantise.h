// SPDX-License-Identifier: MIT
// Today's pictures in at most 256 colours, for a GIF87a the 1990s viewer reads: the colours chosen
// for the picture (median cut, then refined), or kept exactly when there are 256 or fewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

// A picture of 8-bit RGB pixels, 3 bytes a pixel, rows from the top.
struct RgbPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// A picture of colour indices and the colours they refer to.
struct IndexedPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> index;    // width x height
  std::vector<uint8_t> colours;  // 3 bytes a colour, at most 256 colours
  std::size_t colour_count() const { return colours.size() / 3; }
};

enum class Diffusion : uint8_t { none, floyd_steinberg };

// RGBA pixels put over black, as the viewer's black background would show them: `pixels`
// pixels of `rgba` into `rgb` (3 bytes a pixel).
void compose_over_black(const uint8_t* rgba, std::size_t pixels, uint8_t* rgb);

// The picture in at most 256 colours. A picture of 256 colours or fewer keeps them exactly (in
// ascending order of their RGB value); otherwise they are chosen for it, and with
// `floyd_steinberg` the error of each pixel is spread over its neighbours.
IndexedPicture choose_colours(const RgbPicture& picture, Diffusion diffusion);

// The squared error per channel between two RGB pictures of the same size (the mean over every
// channel of every pixel).
double mean_squared_error(const RgbPicture& a, const RgbPicture& b);

// The RGB picture an indexed one shows.
RgbPicture shown_colours(const IndexedPicture& picture);

}  // namespace formats

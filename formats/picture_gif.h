// SPDX-License-Identifier: MIT
// A picture of today made into the GIF87a the 1990s viewer reads: its colours chosen, then one
// image of the picture's own size, not interlaced.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/quantise.h"

namespace formats {

// The GIF87a file of an indexed picture (at most 65535 pixels a side, at most 256 colours); the
// colour table is padded with black to a power of two. Empty for a picture no GIF can hold.
std::vector<uint8_t> gif87a_of(const IndexedPicture& picture);

// What a GIF file is by its first bytes: the viewer reads GIF87a only.
enum class GifKind : uint8_t { not_gif, gif87a, gif89a };
GifKind gif_kind(const uint8_t* bytes, std::size_t size);

}  // namespace formats

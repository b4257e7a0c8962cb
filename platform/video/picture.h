// SPDX-License-Identifier: MIT
// The display as an RGB picture: what the renderer draws for the front ends, the snapshots, the
// frame watch and the recorder.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// Rows [first, end) of a picture.
struct RowBand {
  int first = 0, end = 0;
  bool operator==(const RowBand&) const = default;
};

// The display as an RGB picture at the mode's native resolution.
struct Picture {
  int width = 0, height = 0;     // the active display area at the mode's native resolution
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
  uint32_t border = 0xFF000000;  // the overscan colour
  bool text_mode = false;
  // The rows the last render into this picture may have changed, in bands from the top: a text
  // screen redraws only the cells that changed since then (a blink, a typed character), any other
  // picture is drawn whole.
  std::vector<RowBand> changed;
  // The renderer's memory of the text cells it drew here, and of what they were drawn with.
  std::vector<uint32_t> drawn_setup, drawn_cells;
};

}  // namespace pc

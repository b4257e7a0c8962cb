// SPDX-License-Identifier: MIT
// Sharp bilinear in software, for windows without a graphics card behind them: the same picture
// a renderer makes by enlarging with whole factors and then smoothing linearly, computed straight
// from the machine's picture with precomputed weights, and only for the rows that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/frontend/display_shape.h"
#include "platform/host.h"

namespace pc {

// Where one output row or column takes its colour from: two source lines and the second's share
// in 256ths.
struct ScaleTap {
  int first = 0, second = 0;
  uint32_t weight = 0;
};

class SharpScaler {
 public:
  // Precomputes the taps for a picture of this size drawn into `area` (a size of its own).
  void prepare(int picture_width, int picture_height, int area_width, int area_height);
  bool prepared_for(int picture_width, int picture_height, int area_width, int area_height) const;

  // The output rows picture rows [first_row, end_row) take part in, as [first, end).
  void output_rows(int first_row, int end_row, int& first, int& end) const;

  // Draws output rows [first, end) of `picture` into `out` (0xAARRGGBB, `pitch` pixels a row,
  // row 0 being the area's first).
  void draw_rows(const Picture& picture, int first, int end, uint32_t* out, int pitch);

 private:
  const uint32_t* across(const Picture& picture, int row, int slot);

  int picture_width_ = 0, picture_height_ = 0, area_width_ = 0, area_height_ = 0;
  std::vector<ScaleTap> columns_, rows_;
  int across_factor_ = 0;          // the whole factor that fills the width exactly, or 0
  std::vector<uint32_t> line_[2];  // two picture rows scaled across
  int line_row_[2] = {-1, -1};
};

// The taps of linear smoothing from `source` lines enlarged `factor` times into `target` lines,
// sampled at the centres of the target's lines.
std::vector<ScaleTap> scale_taps(int source, int factor, int target);

// The rows of `now` that differ from `before`, in bands from the top, bands only a few rows apart
// joined; none when the pictures are the same. Pictures of another size differ everywhere.
std::vector<RowBand> changed_bands(const Picture& before, const Picture& now);

}  // namespace pc

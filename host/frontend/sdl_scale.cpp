// SPDX-License-Identifier: MIT
#include "host/frontend/sdl_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc {
namespace {

uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t rb = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

// Two lines mixed byte by byte, which the compiler turns into vector code: the weights sum to 256,
// so every sum fits 16 bits.
void blend_line(const uint32_t* a, const uint32_t* b, uint32_t* out, int pixels, uint32_t weight) {
  const auto* __restrict from = reinterpret_cast<const uint8_t*>(a);
  const auto* __restrict to = reinterpret_cast<const uint8_t*>(b);
  auto* __restrict mixed = reinterpret_cast<uint8_t*>(out);
  const auto w = static_cast<uint16_t>(weight), keep = static_cast<uint16_t>(256 - weight);
  const int bytes = pixels * 4;
  for (int i = 0; i < bytes; ++i) {
    mixed[i] = static_cast<uint8_t>(static_cast<uint16_t>(from[i] * keep + to[i] * w + 128) >> 8);
  }
}

}  // namespace

std::vector<ScaleTap> scale_taps(int source, int factor, int target) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(0, target)));
  const int enlarged = source * factor;
  if (source <= 0 || target <= 0) return taps;
  for (int i = 0; i < target; ++i) {
    // The centre of target line i in the enlarged picture's lines, as a linear filter samples it.
    const double u = (i + 0.5) * enlarged / target - 0.5;
    const double floor_u = std::floor(u);
    const int line = static_cast<int>(floor_u);
    auto weight = static_cast<uint32_t>(std::lround((u - floor_u) * 256));
    int a = std::clamp(line, 0, enlarged - 1), b = std::clamp(line + 1, 0, enlarged - 1);
    if (weight == 256) {
      a = b;
      weight = 0;
    }
    ScaleTap& t = taps[static_cast<size_t>(i)];
    t.first = a / factor;
    t.second = b / factor;
    t.weight = t.first == t.second ? 0 : weight;
  }
  return taps;
}

void SharpScaler::prepare(int picture_width, int picture_height, int area_width, int area_height) {
  picture_width_ = picture_width;
  picture_height_ = picture_height;
  area_width_ = area_width;
  area_height_ = area_height;
  const WholeFactors f =
      whole_factors(picture_width, picture_height, ViewRect{0, 0, area_width, area_height});
  columns_ = scale_taps(picture_width, f.x, area_width);
  across_factor_ = picture_width * f.x == area_width ? f.x : 0;
  rows_ = scale_taps(picture_height, f.y, area_height);
  for (auto& line : line_) line.assign(static_cast<size_t>(std::max(0, area_width)), 0);
  line_row_[0] = line_row_[1] = -1;
}

bool SharpScaler::prepared_for(int picture_width, int picture_height, int area_width, int area_height) const {
  return picture_width == picture_width_ && picture_height == picture_height_ && area_width == area_width_ &&
         area_height == area_height_;
}

void SharpScaler::output_rows(int first_row, int end_row, int& first, int& end) const {
  first = end = 0;
  if (first_row >= end_row) return;
  const int n = static_cast<int>(rows_.size());
  int i = 0;
  while (i < n && rows_[static_cast<size_t>(i)].second < first_row) ++i;
  first = i;
  while (i < n && rows_[static_cast<size_t>(i)].first < end_row) ++i;
  end = std::max(first, i);
}

// Picture row `row` scaled across into one of the two lines, unless it is there already.
const uint32_t* SharpScaler::across(const Picture& picture, int row, int slot) {
  for (int s = 0; s < 2; ++s) {
    if (line_row_[s] == row) return line_[s].data();
  }
  uint32_t* out = line_[slot].data();
  const uint32_t* source = &picture.pixels[static_cast<size_t>(row) * picture_width_];
  line_row_[slot] = row;
  if (across_factor_ > 0) {
    // Whole factors fill the width: every pixel repeated, nothing to mix.
    for (int x = 0; x < picture_width_; ++x) {
      const uint32_t pixel = source[x] | 0xFF000000u;
      for (int k = 0; k < across_factor_; ++k) *out++ = pixel;
    }
    return line_[slot].data();
  }
  for (int x = 0; x < area_width_; ++x) {
    const ScaleTap& t = columns_[static_cast<size_t>(x)];
    out[x] =
        t.weight == 0 ? (source[t.first] | 0xFF000000u) : blend(source[t.first], source[t.second], t.weight);
  }
  return out;
}

void SharpScaler::draw_rows(const Picture& picture, int first, int end, uint32_t* out, int pitch) {
  if (picture.width != picture_width_ || picture.height != picture_height_) return;
  // Lines scaled across belong to the picture they came from.
  line_row_[0] = line_row_[1] = -1;
  first = std::max(first, 0);
  end = std::min(end, static_cast<int>(rows_.size()));
  for (int y = first; y < end; ++y) {
    const ScaleTap& t = rows_[static_cast<size_t>(y)];
    uint32_t* line = out + static_cast<size_t>(y) * pitch;
    const uint32_t* a = across(picture, t.first, 0);
    if (t.weight == 0) {
      std::memcpy(line, a, static_cast<size_t>(area_width_) * 4);
      continue;
    }
    // The slot not holding the first row takes the second.
    const uint32_t* b = across(picture, t.second, line_row_[0] == t.first ? 1 : 0);
    blend_line(a, b, line, area_width_, t.weight);
  }
}

std::vector<RowBand> changed_bands(const Picture& before, const Picture& now) {
  constexpr int kJoinedGap = 4;  // rows between bands drawn anyway, to send fewer rectangles
  std::vector<RowBand> bands;
  if (before.width != now.width || before.height != now.height || before.pixels.size() != now.pixels.size()) {
    if (now.height > 0) bands.push_back({0, now.height});
    return bands;
  }
  const auto width = static_cast<size_t>(now.width);
  for (int y = 0; y < now.height; ++y) {
    const size_t at = static_cast<size_t>(y) * width;
    if (std::memcmp(&before.pixels[at], &now.pixels[at], width * 4) == 0) continue;
    if (!bands.empty() && y - bands.back().end <= kJoinedGap) {
      bands.back().end = y + 1;
    } else {
      bands.push_back({y, y + 1});
    }
  }
  return bands;
}

}  // namespace pc

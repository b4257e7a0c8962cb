// SPDX-License-Identifier: MIT
#include "formats/quantise.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace formats {
namespace {

constexpr std::size_t kMaxColours = 256;

// ---- Pictures of few colours: the colours themselves, found through a small hash table.

constexpr uint32_t kExactSlots = 1024;  // a power of two, four times the colours kept
constexpr uint32_t kEmptySlot = 0xFFFFFFFF;

uint32_t rgb_at(const uint8_t* p) {
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

uint32_t slot_of(uint32_t colour) {
  return (colour * 2654435761u) >> 22;  // the top 10 bits of a multiplicative hash
}

struct ExactTable {
  std::array<uint32_t, kExactSlots> colour;
  std::array<uint8_t, kExactSlots> index;
};

// Finds the slot of `colour`, or the empty one where it belongs.
uint32_t find_slot(const ExactTable& t, uint32_t colour) {
  uint32_t s = slot_of(colour);
  while (t.colour[s] != kEmptySlot && t.colour[s] != colour) s = (s + 1) & (kExactSlots - 1);
  return s;
}

// The picture's own colours when there are at most 256 of them; false when there are more.
bool exact_colours(const RgbPicture& picture, IndexedPicture& out) {
  ExactTable table;
  table.colour.fill(kEmptySlot);
  std::vector<uint32_t> found;
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  uint32_t last = kEmptySlot;
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint32_t c = rgb_at(&picture.rgb[3 * i]);
    if (c == last) continue;
    last = c;
    const uint32_t s = find_slot(table, c);
    if (table.colour[s] != kEmptySlot) continue;
    if (found.size() == kMaxColours) return false;
    table.colour[s] = c;
    found.push_back(c);
  }
  std::sort(found.begin(), found.end());
  out.colours.resize(3 * found.size());
  for (std::size_t k = 0; k < found.size(); ++k) {
    out.colours[3 * k] = static_cast<uint8_t>(found[k] >> 16);
    out.colours[3 * k + 1] = static_cast<uint8_t>(found[k] >> 8);
    out.colours[3 * k + 2] = static_cast<uint8_t>(found[k]);
    table.index[find_slot(table, found[k])] = static_cast<uint8_t>(k);
  }
  out.index.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    out.index[i] = table.index[find_slot(table, rgb_at(&picture.rgb[3 * i]))];
  }
  return true;
}

// ---- Photographs: a histogram of 6 bits a channel, cut into boxes, the boxes' means refined.

constexpr int kCellBits = 6;
constexpr uint32_t kCells = 1u << (3 * kCellBits);

uint32_t cell_of(const uint8_t* p) {
  return uint32_t{p[0]} >> 2 << 12 | uint32_t{p[1]} >> 2 << 6 | uint32_t{p[2]} >> 2;
}

// The pixels of one histogram cell: how many, and the mean of their colours.
struct Cell {
  float mean[3];
  float weight;
  uint32_t cell;
};

struct Sums {
  double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  void add(const Cell& c) {
    n += c.weight;
    for (int a = 0; a < 3; ++a) {
      s[a] += static_cast<double>(c.weight) * c.mean[a];
      q[a] += static_cast<double>(c.weight) * c.mean[a] * c.mean[a];
    }
  }
  double error(int a) const { return n > 0 ? q[a] - s[a] * s[a] / n : 0; }
  double error() const { return error(0) + error(1) + error(2); }
};

struct Box {
  std::size_t begin = 0, end = 0;
  double error = 0;
};

Sums sums_of(const std::vector<Cell>& cells, const Box& box) {
  Sums sums;
  for (std::size_t i = box.begin; i < box.end; ++i) sums.add(cells[i]);
  return sums;
}

// The occupied cells of the histogram, each with its pixels' mean colour.
std::vector<Cell> histogram(const RgbPicture& picture, std::vector<uint32_t>& index_of_cell) {
  std::vector<uint32_t> count(kCells, 0);
  std::vector<std::array<uint32_t, 3>> sum(kCells, {0, 0, 0});
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &picture.rgb[3 * i];
    const uint32_t c = cell_of(p);
    // A cell's sum stays below 2^32 for pictures up to 2^24 pixels of one cell; beyond that the
    // count is halved with the sums (the mean stays as it was).
    if (count[c] == (1u << 24)) {
      count[c] >>= 1;
      for (uint32_t& s : sum[c]) s >>= 1;
    }
    ++count[c];
    sum[c][0] += p[0];
    sum[c][1] += p[1];
    sum[c][2] += p[2];
  }
  std::vector<Cell> cells;
  index_of_cell.assign(kCells, 0);
  for (uint32_t c = 0; c < kCells; ++c) {
    if (count[c] == 0) continue;
    const float n = static_cast<float>(count[c]);
    index_of_cell[c] = static_cast<uint32_t>(cells.size());
    cells.push_back({{static_cast<float>(sum[c][0]) / n, static_cast<float>(sum[c][1]) / n,
                      static_cast<float>(sum[c][2]) / n},
                     n,
                     c});
  }
  return cells;
}

// Cuts the box with the largest error where the two halves' error along its widest axis is
// least, until there are `wanted` boxes or none can be cut.
std::vector<Box> median_cut(std::vector<Cell>& cells, std::size_t wanted) {
  std::vector<Box> boxes;
  Box whole{0, cells.size(), 0};
  whole.error = sums_of(cells, whole).error();
  boxes.push_back(whole);
  std::vector<double> prefix_n, prefix_s, prefix_q;
  while (boxes.size() < wanted) {
    std::size_t worst = boxes.size();
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].end - boxes[b].begin < 2 || boxes[b].error <= 0) continue;
      if (worst == boxes.size() || boxes[b].error > boxes[worst].error) worst = b;
    }
    if (worst == boxes.size()) break;
    Box& box = boxes[worst];
    const Sums sums = sums_of(cells, box);
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
      if (sums.error(a) > sums.error(axis)) axis = a;
    }
    const auto first = cells.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = cells.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last, [axis](const Cell& x, const Cell& y) { return x.mean[axis] < y.mean[axis]; });
    // The cut that leaves the least error along the axis on both sides.
    double n = 0, s = 0, q = 0;
    double best = -1;
    std::size_t cut = box.begin + 1;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
      const double w = cells[i].weight, v = cells[i].mean[axis];
      n += w;
      s += w * v;
      q += w * v * v;
      const double rn = sums.n - n, rs = sums.s[axis] - s, rq = sums.q[axis] - q;
      const double e = (q - s * s / n) + (rn > 0 ? rq - rs * rs / rn : 0);
      if (best < 0 || e < best) {
        best = e;
        cut = i + 1;
      }
    }
    Box left{box.begin, cut, 0}, right{cut, box.end, 0};
    left.error = sums_of(cells, left).error();
    right.error = sums_of(cells, right).error();
    box = left;
    boxes.push_back(right);
  }
  return boxes;
}

using Palette = std::vector<std::array<float, 3>>;

float distance(const float* a, const std::array<float, 3>& b) {
  const float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

std::size_t nearest(const float* colour, const Palette& palette) {
  std::size_t best = 0;
  float best_d = distance(colour, palette[0]);
  for (std::size_t k = 1; k < palette.size(); ++k) {
    const float d = distance(colour, palette[k]);
    if (d < best_d) {
      best_d = d;
      best = k;
    }
  }
  return best;
}

// Lloyd's refinement over the cells: each cell to its nearest colour, each colour to the mean of
// its cells. A colour left without cells keeps its place.
void refine(const std::vector<Cell>& cells, Palette& palette, std::vector<uint8_t>& chosen, int rounds) {
  chosen.assign(cells.size(), 0);
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::size_t k = nearest(cells[i].mean, palette);
      chosen[i] = static_cast<uint8_t>(k);
      for (int a = 0; a < 3; ++a)
        sums[k][static_cast<std::size_t>(a)] += static_cast<double>(cells[i].weight) * cells[i].mean[a];
      sums[k][3] += cells[i].weight;
    }
    if (round + 1 == rounds) break;
    for (std::size_t k = 0; k < palette.size(); ++k) {
      if (sums[k][3] <= 0) continue;
      for (std::size_t a = 0; a < 3; ++a) palette[k][a] = static_cast<float>(sums[k][a] / sums[k][3]);
    }
  }
}

uint8_t to_byte(float v) {
  return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// ---- Pictures of a few thousand colours: each colour a cell of its own, found by hashing, so
// colours closer than a cell of the histogram are told apart.

constexpr std::size_t kMostOwnCells = 16384;
constexpr uint32_t kOwnSlots = 32768;  // a power of two, twice the cells

struct OwnColours {
  std::vector<uint32_t> colour = std::vector<uint32_t>(kOwnSlots, kEmptySlot);
  std::vector<uint32_t> cell = std::vector<uint32_t>(kOwnSlots, 0);
};

uint32_t own_slot(const OwnColours& t, uint32_t colour) {
  uint32_t s = (colour * 2654435761u) >> 17;
  while (t.colour[s] != kEmptySlot && t.colour[s] != colour) s = (s + 1) & (kOwnSlots - 1);
  return s;
}

// The picture's colours as cells, or false when it has more than kMostOwnCells.
bool own_colour_cells(const RgbPicture& picture, OwnColours& table, std::vector<Cell>& cells) {
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  std::vector<uint32_t> counts;
  uint32_t last = kEmptySlot, last_cell = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint32_t c = rgb_at(&picture.rgb[3 * i]);
    if (c != last) {
      const uint32_t s = own_slot(table, c);
      if (table.colour[s] == kEmptySlot) {
        if (counts.size() == kMostOwnCells) return false;
        table.colour[s] = c;
        table.cell[s] = static_cast<uint32_t>(counts.size());
        counts.push_back(0);
        cells.push_back(
            {{static_cast<float>(c >> 16), static_cast<float>(c >> 8 & 255), static_cast<float>(c & 255)},
             0,
             c});
      }
      last = c;
      last_cell = table.cell[s];
    }
    ++counts[last_cell];
  }
  for (std::size_t k = 0; k < cells.size(); ++k) cells[k].weight = static_cast<float>(counts[k]);
  return true;
}

// The colours of the boxes' cells, refined, as bytes; `colour_of_cell` the colour of each cell
// (in the cells' order as they were given).
std::vector<uint8_t> colours_for_cells(std::vector<Cell>& cells, std::vector<uint8_t>& colour_of_cell) {
  const std::vector<Cell> given = cells;
  const std::vector<Box> boxes = median_cut(cells, kMaxColours);
  Palette palette;
  for (const Box& box : boxes) {
    const Sums s = sums_of(cells, box);
    palette.push_back({static_cast<float>(s.s[0] / s.n), static_cast<float>(s.s[1] / s.n),
                       static_cast<float>(s.s[2] / s.n)});
  }
  // The colours are rounded to bytes before the last round, so each cell is given the nearest
  // of the colours the file holds.
  refine(given, palette, colour_of_cell, 4);
  for (auto& colour : palette) {
    for (float& v : colour) v = to_byte(v);
  }
  refine(given, palette, colour_of_cell, 1);
  std::vector<uint8_t> bytes;
  for (const auto& colour : palette) {
    for (float v : colour) bytes.push_back(to_byte(v));
  }
  return bytes;
}

// Chooses the colours and gives each pixel the one of its cell.
void choose_and_map(const RgbPicture& picture, IndexedPicture& out, bool map_pixels) {
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  std::vector<uint8_t> colour_of_cell;
  OwnColours own;
  std::vector<Cell> cells;
  if (own_colour_cells(picture, own, cells)) {
    out.colours = colours_for_cells(cells, colour_of_cell);
    if (!map_pixels) return;
    out.index.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
      out.index[i] = colour_of_cell[own.cell[own_slot(own, rgb_at(&picture.rgb[3 * i]))]];
    }
    return;
  }
  std::vector<uint32_t> cell_index;
  cells = histogram(picture, cell_index);
  out.colours = colours_for_cells(cells, colour_of_cell);
  if (!map_pixels) return;
  out.index.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i)
    out.index[i] = colour_of_cell[cell_index[cell_of(&picture.rgb[3 * i])]];
}

// Floyd-Steinberg: each pixel's error to the right (7/16) and to the row below (3/16, 5/16,
// 1/16), serpentine-free. The nearest colour of a cell's centre is looked up once.
void map_with_diffusion(const RgbPicture& picture, IndexedPicture& out) {
  Palette palette;
  for (std::size_t k = 0; k < out.colour_count(); ++k) {
    palette.push_back({static_cast<float>(out.colours[3 * k]), static_cast<float>(out.colours[3 * k + 1]),
                       static_cast<float>(out.colours[3 * k + 2])});
  }
  std::vector<int16_t> nearest_of_cell(kCells, -1);
  const std::size_t w = picture.width;
  std::vector<float> here(3 * (w + 2), 0.0f), below(3 * (w + 2), 0.0f);
  out.index.resize(w * picture.height);
  for (std::size_t y = 0; y < picture.height; ++y) {
    std::swap(here, below);
    std::fill(below.begin(), below.end(), 0.0f);
    for (std::size_t x = 0; x < w; ++x) {
      const uint8_t* p = &picture.rgb[3 * (y * w + x)];
      float want[3];
      uint8_t clamped[3];
      for (std::size_t a = 0; a < 3; ++a) {
        want[a] = std::clamp(static_cast<float>(p[a]) + here[3 * (x + 1) + a], 0.0f, 255.0f);
        clamped[a] = to_byte(want[a]);
      }
      const uint32_t c = cell_of(clamped);
      if (nearest_of_cell[c] < 0) {
        const float centre[3] = {float((c >> 12 & 63) * 4 + 2), float((c >> 6 & 63) * 4 + 2),
                                 float((c & 63) * 4 + 2)};
        nearest_of_cell[c] = static_cast<int16_t>(nearest(centre, palette));
      }
      const auto k = static_cast<std::size_t>(nearest_of_cell[c]);
      out.index[y * w + x] = static_cast<uint8_t>(k);
      for (std::size_t a = 0; a < 3; ++a) {
        const float error = want[a] - palette[k][a];
        here[3 * (x + 2) + a] += error * 7 / 16;
        below[3 * x + a] += error * 3 / 16;
        below[3 * (x + 1) + a] += error * 5 / 16;
        below[3 * (x + 2) + a] += error * 1 / 16;
      }
    }
  }
}

}  // namespace

void compose_over_black(const uint8_t* rgba, std::size_t pixels, uint8_t* rgb) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint32_t alpha = rgba[4 * i + 3];
    for (std::size_t a = 0; a < 3; ++a) {
      rgb[3 * i + a] = static_cast<uint8_t>((rgba[4 * i + a] * alpha + 127) / 255);
    }
  }
}

IndexedPicture choose_colours(const RgbPicture& picture, Diffusion diffusion) {
  IndexedPicture out;
  out.width = picture.width;
  out.height = picture.height;
  if (picture.width == 0 || picture.height == 0) return out;
  if (exact_colours(picture, out)) return out;
  const bool diffused = diffusion == Diffusion::floyd_steinberg;
  choose_and_map(picture, out, !diffused);
  if (diffused) map_with_diffusion(picture, out);
  return out;
}

double mean_squared_error(const RgbPicture& a, const RgbPicture& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = static_cast<double>(a.rgb[i]) - static_cast<double>(b.rgb[i]);
    sum += d * d;
  }
  return sum / static_cast<double>(a.rgb.size());
}

RgbPicture shown_colours(const IndexedPicture& picture) {
  RgbPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.rgb.resize(3 * picture.index.size());
  for (std::size_t i = 0; i < picture.index.size(); ++i) {
    std::memcpy(&out.rgb[3 * i], &picture.colours[3 * std::size_t{picture.index[i]}], 3);
  }
  return out;
}

}  // namespace formats

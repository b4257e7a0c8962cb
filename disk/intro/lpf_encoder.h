// SPDX-License-Identifier: MIT
// An encoder of LPF animation files: frame records (formats/lpf_codes) packed into large pages
// with the file's header, cycle ranges, palette and page table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/lpf_codes.h"

namespace lpf {

inline constexpr int kWidth = 320, kHeight = 200;
inline constexpr std::size_t kFrameBytes = formats::kLpfFrameBytes;
using Frame = formats::LpfFrame;  // 64000 palette indices
using Bytes = formats::LpfBytes;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct Cycle {
  uint16_t rate = 0;   // 16384: one step per cycling tick
  uint16_t flags = 0;  // bit 1: downwards
  uint8_t low = 0, high = 0;
};

struct FileOptions {
  uint16_t frames_per_second = 70;
  bool has_last_delta = false;
  bool last_delta_valid = false;
  uint8_t version = 0;
  std::array<Rgb, 256> palette{};
  std::vector<Cycle> cycles;  // at most 16
  int max_records_per_page = 256;
  // Frame count and rate kept in the cycle area, with the frame count field 0.
  bool counts_in_cycle_area = false;
};

// An LPF file from its records, packed into as few pages as fit (a page holds at most
// max_records_per_page records and 65520 bytes with its head and size table).
Bytes write_lpf(const std::vector<Bytes>& records, const FileOptions& options);

// A whole animation: the first frame whole, then a delta per frame, and with has_last_delta one
// more delta from the last frame back to the first.
Bytes encode_animation(const std::vector<Frame>& frames, const FileOptions& options,
                       formats::CodeCounts* counts = nullptr);

// Offsets into a written file, for tests that bend one field.
inline constexpr std::size_t kPageTableAt = 1280;
inline constexpr std::size_t kFirstPageAt = 2816;
inline constexpr std::size_t kLargePage = 65536;

}  // namespace lpf

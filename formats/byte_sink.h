// SPDX-License-Identifier: MIT
// Where packed bytes go: an output file, or a test's buffer.
#pragma once

#include <cstdint>

namespace formats {

// What a packer returns when its sink refused bytes (a failed write).
inline constexpr int kSinkFailed = -3;

struct ByteSink {
  bool (*write)(void* context, const uint8_t* bytes, uint32_t count) = nullptr;
  void* context = nullptr;
  // False on a failed write; nothing is asked of the sink for no bytes.
  bool put(const uint8_t* bytes, uint32_t count) const { return count == 0 || write(context, bytes, count); }
};

}  // namespace formats

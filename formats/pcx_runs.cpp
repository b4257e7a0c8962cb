// SPDX-License-Identifier: MIT
#include "formats/pcx_runs.h"

namespace formats {

namespace {

constexpr int kLongestRun = 63;

}  // namespace

int put_pcx_run(PcxPacker& p, int count, uint8_t value) {
  if (p.fill + 10 >= p.size) {
    if (!p.sink.put(p.buffer, p.fill)) return kSinkFailed;
    p.fill = 0;
  }
  if (count > 1 || value >= 0xC0) p.buffer[p.fill++] = static_cast<uint8_t>(0xC0 | count);
  p.buffer[p.fill++] = value;
  return 0;
}

int pcx_take_byte(PcxPacker& p, uint8_t byte) {
  if (p.count > 0 && byte == p.value && p.count < kLongestRun) {
    ++p.count;
    return 0;
  }
  if (p.count > 0 && put_pcx_run(p, p.count, p.value) != 0) return kSinkFailed;
  p.value = byte;
  p.count = 1;
  return 0;
}

int pcx_take_bytes(PcxPacker& p, const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count;) {
    if (p.count > 0 && bytes[i] == p.value) {
      // The run goes on: take as many equal bytes as it has room for.
      uint32_t n = 0;
      const uint32_t room = static_cast<uint32_t>(kLongestRun - p.count);
      while (n < room && i + n < count && bytes[i + n] == p.value) ++n;
      p.count += static_cast<int>(n);
      i += n;
      if (n > 0) continue;
    }
    if (pcx_take_byte(p, bytes[i++]) != 0) return kSinkFailed;
  }
  return 0;
}

int pcx_end_scan_line(PcxPacker& p) {
  if (p.count > 0 && put_pcx_run(p, p.count, p.value) != 0) return kSinkFailed;
  p.count = 0;
  return 0;
}

int pcx_finish(PcxPacker& p) {
  if (p.count > 0 && put_pcx_run(p, p.count, p.value) != 0) return kSinkFailed;
  p.count = 0;
  if (!p.sink.put(p.buffer, p.fill)) return kSinkFailed;
  p.fill = 0;
  return 0;
}

}  // namespace formats

// SPDX-License-Identifier: MIT
// The run-length coding of ZSoft PCX pictures: a byte of C0h or more holds a count of 1 to 63 in
// its low six bits and is followed by the value; any other byte stands for itself. Runs never go
// on past the end of a scan line.
#pragma once

#include <cstdint>

#include "formats/byte_sink.h"

namespace formats {

// Packing: runs of 1 to 63 equal bytes, gathered in a buffer that goes to the sink. Runs go on
// across what the caller hands over (the plane lines of one scan line) until the scan line ends.
struct PcxPacker {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;  // flushed when fewer than 10 bytes of room are left
  uint32_t fill = 0;
  ByteSink sink;
  int count = 0;
  uint8_t value = 0;
};

// Each returns 0, or kSinkFailed when a write failed.
int put_pcx_run(PcxPacker& p, int count, uint8_t value);
// The next byte of the stream.
int pcx_take_byte(PcxPacker& p, uint8_t byte);
int pcx_take_bytes(PcxPacker& p, const uint8_t* bytes, uint32_t count);
// Ends the run in progress at the end of a scan line.
int pcx_end_scan_line(PcxPacker& p);
// The run in progress and what the buffer holds.
int pcx_finish(PcxPacker& p);

// Unpacking, a byte at a time: count and value start afresh with each row; once no byte could be
// read, the rest of the picture is zeros and the source is not asked again.
struct PcxRun {
  int count = 0;
  uint8_t value = 0;
  bool ended = false;
};
inline void start_pcx_row(PcxRun& run) {
  run.count = 0;
  run.value = 0;
}

// The next unpacked byte. `next_byte()` gives the next byte of the file, or -1 when none could be
// read.
template <typename NextByte>
uint8_t fetch_pcx_byte(PcxRun& run, NextByte&& next_byte) {
  if (run.count > 0) {
    --run.count;
    return run.value;
  }
  int value = run.ended ? -1 : next_byte();
  if (value >= 0xC0) {
    run.count = (value & 0x3F) - 1;
    value = next_byte();
  }
  if (value < 0) {
    run.count = 0x7FFF;
    run.ended = true;
    value = 0;
  }
  run.value = static_cast<uint8_t>(value);
  return run.value;
}

}  // namespace formats

// SPDX-License-Identifier: MIT
// The ZSoft PCX writer: four one-bit planes of the 16-colour screen, run-length encoded.
#pragma once

#include <cstdint>

#include "programs/gifview/export/save_block.h"

namespace gifview {

// Runs of 1 to 63 equal bytes. They go on across the plane ends of a scan line but stop at its
// end: readers decode a scan line at a time, as the format asks.
struct PcxPacker {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;  // flushed when fewer than 10 bytes of room are left
  uint32_t fill = 0;
  ByteSink sink;
  int count = 0;
  uint8_t value = 0;
};

int put_pcx_run(PcxPacker& p, int count, uint8_t value);
// The next byte of the stream; 0 or -3.
int pcx_take_byte(PcxPacker& p, uint8_t byte);
int pcx_take_bytes(PcxPacker& p, const uint8_t* bytes, uint32_t count);
// Ends the run in progress at the end of a scan line.
int pcx_end_scan_line(PcxPacker& p);
// The run in progress and what the buffer holds.
int pcx_finish(PcxPacker& p);

// The 128-byte header for a screen `bytes_per_line` bytes a plane line wide and `lines` tall.
void pcx_header(uint8_t out[128], uint16_t bytes_per_line, uint16_t lines);

int write_pcx(char* name, int full_size);

}  // namespace gifview

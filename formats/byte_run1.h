// SPDX-License-Identifier: MIT
// ByteRun1, the run-length coding of IFF ILBM and PBM bodies, a row of a plane at a time: a code
// n of 0 to 127 copies the next n + 1 bytes, a code of 129 to 255 repeats the next byte 257 - n
// times, and 128 stands for nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace formats {

// Unpacks byte runs until exactly n bytes are written: the bytes of `in` used, or -1 when a code
// needs more than `available` bytes or would write past n.
int unpack_byte_runs(const uint8_t* in, int available, uint8_t* out, int n);

// The byte runs of one row: repeats of three or more as runs, the rest copied.
std::vector<uint8_t> pack_byte_runs(const uint8_t* row, int n);

}  // namespace formats

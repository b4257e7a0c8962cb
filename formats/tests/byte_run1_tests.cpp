// SPDX-License-Identifier: MIT
// ByteRun1: every code of the unpacker, its bounds, and the packer read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "formats/byte_run1.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteRuns, Codes) {
  const struct {
    Bytes in;
    int n;
    int used;
    Bytes out;
  } cases[] = {
      {{0x02, 1, 2, 3}, 3, 4, {1, 2, 3}},
      {{0xFE, 9}, 3, 2, {9, 9, 9}},
      {{0x80, 0x80, 0xFF, 4}, 2, 4, {4, 4}},  // 0x80 writes nothing
      {{0x81, 5}, 128, 2, Bytes(128, 5)},
      {{0x00, 7, 0xFF, 8, 0x80}, 3, 4, {7, 8, 8}},  // stops once the row is full
      {{0x03, 1, 2}, 4, -1, {}},                    // a copy needs more than there is
      {{0xFF}, 2, -1, {}},                          // a run without its byte
      {{0xFD, 1}, 2, -1, {}},                       // a run past the row
      {{0x02, 1, 2, 3}, 2, -1, {}},                 // a copy past the row
      {{}, 0, 0, {}},
  };
  for (const auto& c : cases) {
    Bytes out(c.n + 1, 0xAA);
    EXPECT_EQ(formats::unpack_byte_runs(c.in.data(), static_cast<int>(c.in.size()), out.data(), c.n), c.used);
    if (c.used >= 0) {
      EXPECT_TRUE(std::equal(c.out.begin(), c.out.end(), out.begin()));
      EXPECT_EQ(out[c.n], 0xAA) << "nothing past the row";
    }
  }
}

TEST(ByteRuns, WhatIsPackedUnpacksToTheSameRow) {
  std::mt19937 random(3);
  Bytes rows[] = {Bytes(1, 4), Bytes(2, 4), Bytes(3, 4), Bytes(300, 0), Bytes(129, 7), {}};
  for (int k = 0; k < 300; ++k) rows[5].push_back(static_cast<uint8_t>(random() % 3 ? random() : 9));
  for (const Bytes& row : rows) {
    const int n = static_cast<int>(row.size());
    const Bytes packed = formats::pack_byte_runs(row.data(), n);
    Bytes out(n);
    EXPECT_EQ(formats::unpack_byte_runs(packed.data(), static_cast<int>(packed.size()), out.data(), n),
              static_cast<int>(packed.size()));
    EXPECT_EQ(out, row);
    // Repeats of three or more are runs: a row of one value takes two bytes per 128 of it.
    if (n >= 3 && std::all_of(row.begin(), row.end(), [&](uint8_t b) { return b == row[0]; })) {
      EXPECT_EQ(packed.size(), 2u * ((row.size() + 127) / 128)) << n;
    }
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// PCX runs: the packer byte for byte, the unpacker a row at a time, and the one read back from the
// other.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/pcx_runs.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool to_bytes(void* context, const uint8_t* bytes, uint32_t count) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + count);
  return true;
}

Bytes repeat(std::initializer_list<std::pair<int, uint8_t>> runs) {
  Bytes out;
  for (const auto& [n, v] : runs) out.insert(out.end(), n, v);
  return out;
}

Bytes pcx_pack(const Bytes& stream, uint32_t buffer_size = 4096) {
  Bytes buffer(buffer_size), out;
  formats::PcxPacker p;
  p.buffer = buffer.data();
  p.size = buffer_size;
  p.sink = {to_bytes, &out};
  for (const uint8_t b : stream) EXPECT_EQ(formats::pcx_take_byte(p, b), 0);
  EXPECT_EQ(formats::pcx_finish(p), 0);
  return out;
}

TEST(PcxRuns, CountsValuesAndTheLongestRun) {
  struct Case {
    Bytes stream, packed;
  };
  const Case cases[] = {
      {repeat({{63, 5}, {2, 5}}), {0xFF, 5, 0xC2, 5}},             // 63, then a new run
      {{0xC0}, {0xC1, 0xC0}},                                      // a single high byte is counted
      {{0xBF, 0x00}, {0xBF, 0x00}},                                // single low bytes stand alone
      {repeat({{200, 0}}), {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xCB, 0}},  // the last run's count is the rest
      {repeat({{1, 7}, {3, 0xE0}, {1, 7}}), {7, 0xC3, 0xE0, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(pcx_pack(c.stream), c.packed);
  // Runs go on across plane ends but stop where a scan line ends.
  Bytes buffer(64), out;
  formats::PcxPacker p;
  p.buffer = buffer.data();
  p.size = 64;
  p.sink = {to_bytes, &out};
  for (int line = 0; line < 2; ++line) {
    for (int i = 0; i < 8; ++i) formats::pcx_take_byte(p, 0xAA);  // two planes of four bytes
    formats::pcx_end_scan_line(p);
  }
  formats::pcx_finish(p);
  EXPECT_EQ(out, (Bytes{0xC8, 0xAA, 0xC8, 0xAA}));
  // A buffer that must be written out often gives the same bytes.
  Bytes noise(5000);
  std::mt19937 random(4);
  for (auto& b : noise) b = static_cast<uint8_t>(random() % 3 ? 0xFF : random());
  EXPECT_EQ(pcx_pack(noise, 12), pcx_pack(noise));
  // Whole stretches at once give the same runs as byte by byte.
  for (const Bytes& stream : {noise, repeat({{200, 0}, {1, 0xC5}, {64, 3}})}) {
    Bytes buffer(4096), out;
    formats::PcxPacker p;
    p.buffer = buffer.data();
    p.size = 4096;
    p.sink = {to_bytes, &out};
    EXPECT_EQ(formats::pcx_take_bytes(p, stream.data(), static_cast<uint32_t>(stream.size())), 0);
    EXPECT_EQ(formats::pcx_finish(p), 0);
    EXPECT_EQ(out, pcx_pack(stream));
  }
}

TEST(PcxRuns, AFailedWriteIsReported) {
  Bytes buffer(16);
  formats::PcxPacker p;
  p.buffer = buffer.data();
  p.size = 16;
  p.sink = {[](void*, const uint8_t*, uint32_t) { return false; }, nullptr};
  const Bytes noise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(formats::pcx_take_bytes(p, noise.data(), static_cast<uint32_t>(noise.size())),
            formats::kSinkFailed);
  EXPECT_EQ(formats::pcx_finish(p), formats::kSinkFailed);
}

// The file's bytes one at a time, -1 past their end.
struct Source {
  const Bytes* bytes;
  std::size_t at = 0;
  int asked_past_the_end = 0;
  int next() {
    if (at < bytes->size()) return (*bytes)[at++];
    ++asked_past_the_end;
    return -1;
  }
};

std::vector<Bytes> unpack_rows(const Bytes& data, int rows, int row_bytes, Source* seen = nullptr) {
  Source source{&data};
  formats::PcxRun run;
  std::vector<Bytes> out(rows);
  for (Bytes& row : out) {
    formats::start_pcx_row(run);
    for (int i = 0; i < row_bytes; ++i)
      row.push_back(formats::fetch_pcx_byte(run, [&] { return source.next(); }));
  }
  if (seen) *seen = source;
  return out;
}

TEST(PcxRuns, UnpackingARowAtATime) {
  // Rows of 6 bytes; a run never reaches into the next row, and data that end give zeros.
  const struct {
    const char* what;
    Bytes data;
    Bytes first_row, second_row;
  } cases[] = {
      {"0xC1 is one byte", {0xC1, 9, 1, 2, 3, 4, 5, 0xC6, 7}, {9, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7}},
      {"0xC0 is one byte too", {0xC0, 9, 1, 2, 3, 4, 5, 0xC6, 7}, {9, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7}},
      {"a run longer than its row",
       {0xCA, 3, 0xC1, 0xD0, 4, 5, 6, 7, 8},
       {3, 3, 3, 3, 3, 3},
       {0xD0, 4, 5, 6, 7, 8}},
      {"the data end", {0xC3, 2, 1}, {2, 2, 2, 1, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"the data end inside a run", {1, 2, 0xC5}, {1, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"nothing at all", {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Source seen{nullptr};
    const std::vector<Bytes> rows = unpack_rows(c.data, 2, 6, &seen);
    EXPECT_EQ(rows[0], c.first_row) << c.what;
    EXPECT_EQ(rows[1], c.second_row) << c.what;
    EXPECT_LE(seen.asked_past_the_end, 1) << c.what << ": once the data ended they are not asked again";
  }
}

TEST(PcxRuns, WhatIsPackedUnpacksToTheSameRows) {
  std::mt19937 random(7);
  for (int row_bytes : {1, 63, 64, 200}) {
    std::vector<Bytes> rows(5);
    Bytes packed, buffer(64);
    formats::PcxPacker p;
    p.buffer = buffer.data();
    p.size = 64;
    p.sink = {to_bytes, &packed};
    for (Bytes& row : rows) {
      for (int i = 0; i < row_bytes; ++i) row.push_back(static_cast<uint8_t>(random() % 4 ? 0xC3 : random()));
      ASSERT_EQ(formats::pcx_take_bytes(p, row.data(), static_cast<uint32_t>(row.size())), 0);
      ASSERT_EQ(formats::pcx_end_scan_line(p), 0);
    }
    ASSERT_EQ(formats::pcx_finish(p), 0);
    EXPECT_EQ(unpack_rows(packed, 5, row_bytes), rows) << row_bytes;
  }
}

}  // namespace

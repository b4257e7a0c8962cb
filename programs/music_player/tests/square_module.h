// SPDX-License-Identifier: MIT
// A small module made byte by byte for the player's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sgz33_test {

inline void put_word_be(std::vector<uint8_t>& bytes, size_t at, uint16_t word) {
  bytes[at] = static_cast<uint8_t>(word >> 8);
  bytes[at + 1] = static_cast<uint8_t>(word);
}

// A four-channel ProTracker module: sample 1 a looped square wave, one pattern whose first rows
// hold notes on three channels and whose fourth row breaks to the end of the song (about 0.5 s).
inline std::vector<uint8_t> square_wave_module() {
  constexpr size_t kSampleHeaders = 20, kSampleHeader = 30, kOrders = 950, kTag = 1080;
  constexpr size_t kPattern = 1084, kPatternBytes = 64 * 4 * 4, kSampleBytes = 32;
  std::vector<uint8_t> bytes(kPattern + kPatternBytes + kSampleBytes, 0);
  const std::string title = "square test";
  std::copy(title.begin(), title.end(), bytes.begin());
  for (size_t i = 0; i < 31; ++i) put_word_be(bytes, kSampleHeaders + i * kSampleHeader + 28, 1);  // no loop
  const size_t sample = kSampleHeaders;
  put_word_be(bytes, sample + 22, kSampleBytes / 2);  // length in words
  bytes[sample + 25] = 64;                            // volume
  put_word_be(bytes, sample + 26, 0);                 // loop start
  put_word_be(bytes, sample + 28, kSampleBytes / 2);  // loop length: the whole wave, held on
  bytes[kOrders] = 1;                                 // song length: one position
  bytes[kOrders + 1] = 127;
  bytes[kOrders + 2] = 0;  // position 0 plays pattern 0
  std::copy_n("M.K.", 4, bytes.begin() + kTag);
  auto note = [&](int row, int channel, uint16_t period, uint8_t effect, uint8_t parameter) {
    const size_t at = kPattern + (static_cast<size_t>(row) * 4 + channel) * 4;
    const uint8_t instrument = period != 0 ? 1 : 0;
    bytes[at] = static_cast<uint8_t>((instrument & 0xF0) | (period >> 8));
    bytes[at + 1] = static_cast<uint8_t>(period);
    bytes[at + 2] = static_cast<uint8_t>((instrument & 0x0F) << 4 | effect);
    bytes[at + 3] = parameter;
  };
  note(0, 0, 428, 0, 0);    // C-2
  note(1, 1, 339, 0, 0);    // E-2
  note(2, 0, 285, 0, 0);    // G-2
  note(3, 3, 214, 0xD, 0);  // C-3, then the pattern breaks: the song ends and starts again
  for (size_t i = 0; i < kSampleBytes; ++i)
    bytes[kPattern + kPatternBytes + i] = i < kSampleBytes / 2 ? 100 : 156;
  return bytes;
}

}  // namespace sgz33_test

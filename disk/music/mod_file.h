// SPDX-License-Identifier: MIT
// A four-channel module in the classic 31-sample layout ("M.K."), as trackers of the Amiga and
// the PC demo scene wrote it: sample headers, the order list, 64-row patterns, signed 8-bit samples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace music {

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kSampleSlots = 31;

struct ModSample {
  std::string name;          // at most 22 characters
  std::vector<int8_t> data;  // an even number of bytes
  uint8_t volume = 64;       // 0 to 64
  uint32_t loop_start = 0;   // in bytes, even
  uint32_t loop_length = 0;  // in bytes, even; 0 plays the sample once
};

// One channel of one row: a sample number (1-31, 0 keeps the last), an Amiga period (0 keeps the
// note sounding) and an effect with its parameter.
struct ModCell {
  uint8_t sample = 0;
  uint16_t period = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
};

using ModPattern = std::array<std::array<ModCell, kChannels>, kRows>;

struct Module {
  std::string title;  // at most 20 characters
  std::vector<ModSample> samples;
  std::vector<ModPattern> patterns;
  std::vector<uint8_t> order;  // pattern numbers, at most 128
};

// Effects this module uses.
constexpr uint8_t kPositionJump = 0xB;
constexpr uint8_t kSetVolume = 0xC;
constexpr uint8_t kSetSpeed = 0xF;  // below 32 ticks a row, else beats a minute

// The period of a note, "C-1" to "B-3" in the trackers' three octaves; 0 for anything else.
uint16_t note_period(const char* note);

// The file's bytes; empty when the module does not fit the format.
std::vector<uint8_t> write_mod(const Module& module);

}  // namespace music

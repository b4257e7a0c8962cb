// SPDX-License-Identifier: MIT
#include "disk/music/instruments.h"

#include <algorithm>
#include <cmath>

namespace music {
namespace {

// The rate a sample plays at on C-2, the note the drums are written on.
constexpr double kDrumRate = 3546895.0 / 428.0;
constexpr double kPi = 3.14159265358979323846;

int8_t clip(double v) {
  return static_cast<int8_t>(std::clamp(std::lround(v), -127L, 127L));
}

// A fixed generator, so every build makes the same file.
struct Noise {
  uint32_t state = 0x1234567u;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }
};

ModSample looped(const char* name, std::vector<int8_t> data, uint8_t volume) {
  ModSample s;
  s.name = name;
  s.volume = volume;
  s.loop_start = 0;
  s.loop_length = static_cast<uint32_t>(data.size());
  s.data = std::move(data);
  return s;
}

ModSample once(const char* name, std::vector<int8_t> data, uint8_t volume) {
  if (data.size() % 2 != 0) data.push_back(0);
  ModSample s;
  s.name = name;
  s.volume = volume;
  s.data = std::move(data);
  return s;
}

}  // namespace

ModSample square_lead() {
  std::vector<int8_t> wave(32);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = i < 16 ? 56 : -56;
  wave[0] = wave[15] = 28;  // a softer edge, less buzz
  wave[16] = wave[31] = -28;
  return looped("square lead", std::move(wave), 40);
}

ModSample saw_bass() {
  std::vector<int8_t> wave(64);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = clip(100.0 - 200.0 * static_cast<double>(i) / 63.0);
  return looped("saw bass", std::move(wave), 48);
}

ModSample plucked_string() {
  // A delay line of one period filled with noise, averaged as it goes round: the string's decay.
  constexpr size_t kPeriod = 32, kLength = 7000;
  Noise noise;
  std::vector<double> line(kPeriod);
  for (double& v : line) v = noise.next() * 100.0;
  std::vector<int8_t> data(kLength);
  for (size_t i = 0; i < kLength; ++i) {
    const size_t at = i % kPeriod;
    const double v = line[at];
    data[i] = clip(v);
    line[at] = 0.996 * 0.5 * (v + line[(at + 1) % kPeriod]);
  }
  return once("plucked string", std::move(data), 44);
}

ModSample kick_drum() {
  constexpr size_t kLength = 1400;
  std::vector<int8_t> data(kLength);
  double phase = 0;
  for (size_t i = 0; i < kLength; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double hz = 50.0 + 110.0 * std::exp(-t * 25.0);
    phase += 2 * kPi * hz / kDrumRate;
    data[i] = clip(120.0 * std::exp(-t * 9.0) * std::sin(phase));
  }
  return once("kick", std::move(data), 64);
}

ModSample snare_drum() {
  constexpr size_t kLength = 1800;
  Noise noise;
  std::vector<int8_t> data(kLength);
  for (size_t i = 0; i < kLength; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double tone = std::sin(2 * kPi * 185.0 * t) * std::exp(-t * 30.0);
    data[i] = clip(100.0 * (0.7 * noise.next() * std::exp(-t * 14.0) + 0.5 * tone));
  }
  return once("snare", std::move(data), 52);
}

ModSample hi_hat() {
  constexpr size_t kLength = 500;
  Noise noise;
  std::vector<int8_t> data(kLength);
  double last = 0;
  for (size_t i = 0; i < kLength; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double n = noise.next();
    data[i] = clip(90.0 * (n - last) * 0.5 * std::exp(-t * 45.0));  // the difference keeps the highs
    last = n;
  }
  return once("hi-hat", std::move(data), 30);
}

}  // namespace music

// SPDX-License-Identifier: MIT
#include "disk/music/mod_file.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"

namespace music {
namespace {

// The trackers' period table, finetune 0: C-1 to B-3.
constexpr std::array<uint16_t, 36> kPeriods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  //
                                               428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  //
                                               214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

constexpr size_t kTitleBytes = 20;
constexpr size_t kSampleNameBytes = 22;
constexpr size_t kMostSampleBytes = 0x1FFFE;  // the length is a 16-bit count of words

void put_text(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void put_word_be(std::vector<uint8_t>& out, uint32_t value) {
  formats::append_be16(out, static_cast<uint16_t>(value));
}

bool fits(const Module& m) {
  if (m.title.size() > kTitleBytes || m.samples.size() > kSampleSlots) return false;
  if (m.order.empty() || m.order.size() > 128 || m.patterns.empty()) return false;
  for (uint8_t p : m.order) {
    if (p >= m.patterns.size()) return false;
  }
  for (const ModSample& s : m.samples) {
    if (s.name.size() > kSampleNameBytes || s.data.size() % 2 != 0 || s.data.size() > kMostSampleBytes)
      return false;
    if (s.volume > 64 || s.loop_start % 2 != 0 || s.loop_length % 2 != 0) return false;
    if (s.loop_start + s.loop_length > s.data.size()) return false;
  }
  for (const ModPattern& pattern : m.patterns) {
    for (const auto& row : pattern) {
      for (const ModCell& cell : row) {
        if (cell.sample > kSampleSlots || cell.period > 0xFFF || cell.effect > 0xF) return false;
      }
    }
  }
  return true;
}

void put_sample_header(std::vector<uint8_t>& out, const ModSample* s) {
  if (s == nullptr) {
    put_text(out, "", kSampleNameBytes);
    put_word_be(out, 0);
    out.push_back(0);
    out.push_back(0);
    put_word_be(out, 0);
    put_word_be(out, 1);  // the format's "no loop"
    return;
  }
  put_text(out, s->name, kSampleNameBytes);
  put_word_be(out, static_cast<uint32_t>(s->data.size() / 2));
  out.push_back(0);  // finetune
  out.push_back(s->volume);
  put_word_be(out, s->loop_length == 0 ? 0 : s->loop_start / 2);
  put_word_be(out, s->loop_length == 0 ? 1 : s->loop_length / 2);
}

}  // namespace

uint16_t note_period(const char* note) {
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                             "F#", "G-", "G#", "A-", "A#", "B-"};
  if (note == nullptr || std::strlen(note) != 3 || note[2] < '1' || note[2] > '3') return 0;
  for (int i = 0; i < 12; ++i) {
    if (note[0] == kNames[i][0] && note[1] == kNames[i][1]) return kPeriods[(note[2] - '1') * 12 + i];
  }
  return 0;
}

std::vector<uint8_t> write_mod(const Module& m) {
  std::vector<uint8_t> out;
  if (!fits(m)) return out;
  put_text(out, m.title, kTitleBytes);
  for (size_t i = 0; i < kSampleSlots; ++i)
    put_sample_header(out, i < m.samples.size() ? &m.samples[i] : nullptr);
  out.push_back(static_cast<uint8_t>(m.order.size()));
  out.push_back(127);  // the restart byte most trackers wrote; the song's own jump does the looping
  for (size_t i = 0; i < 128; ++i) out.push_back(i < m.order.size() ? m.order[i] : 0);
  // Every pattern up to the highest one the order list names is stored.
  const size_t stored = static_cast<size_t>(*std::max_element(m.order.begin(), m.order.end())) + 1;
  for (char c : std::string("M.K.")) out.push_back(static_cast<uint8_t>(c));
  for (size_t p = 0; p < stored; ++p) {
    for (const auto& row : m.patterns[p]) {
      for (const ModCell& cell : row) {
        out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | (cell.period >> 8)));
        out.push_back(static_cast<uint8_t>(cell.period));
        out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
        out.push_back(cell.param);
      }
    }
  }
  for (const ModSample& s : m.samples) {
    for (int8_t v : s.data) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

}  // namespace music

// SPDX-License-Identifier: MIT
#include "tests/animplay/player_run.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace animplay_e2e {

namespace {
constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull, kFnvPrime = 0x100000001B3ull;
uint64_t fnv(const uint8_t* p, std::size_t n) {
  uint64_t h = kFnvBasis;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}
}  // namespace

bh_test::PcRun play(const bh_test::ScratchDir& dir, const std::string& tape,
                    const std::vector<std::string>& args, const std::vector<std::string>& options) {
  std::vector<std::string> o = {"--adapter=vga", "--frames=log", "--timeout=300"};
  o.insert(o.end(), options.begin(), options.end());
  std::vector<std::string> command = {bh_test::bin_dir() + "/animplay"};
  command.insert(command.end(), args.begin(), args.end());
  return bh_test::run_headless(dir, tape + "\n", command, o);
}

lpf::Frame filled(uint8_t value) {
  return lpf::Frame(lpf::kFrameBytes, value);
}

uint64_t picture_hash(const lpf::Frame& frame) {
  return fnv(frame.data(), frame.size());
}

uint32_t black_dac_hash() {
  const uint8_t zeros[768] = {};
  return static_cast<uint32_t>(fnv(zeros, sizeof zeros));
}

std::vector<lpf::Bytes> fills_records(const Fills& f) {
  std::vector<lpf::Bytes> records;
  records.push_back(formats::make_record(formats::whole_frame_body(filled(f.first))));
  for (int k = 1; k < f.frames; ++k) {
    records.push_back(formats::make_record(formats::delta_body(formats::encode_delta(
        filled(static_cast<uint8_t>(f.first + k - 1)), filled(static_cast<uint8_t>(f.first + k))))));
  }
  if (f.options.has_last_delta) {
    records.push_back(formats::make_record(formats::delta_body(formats::encode_delta(
        filled(static_cast<uint8_t>(f.first + f.frames - 1)), filled(f.last_delta_value)))));
  }
  return records;
}

lpf::Bytes fills_file(const Fills& f) {
  lpf::FileOptions o = f.options;
  bool any = false;
  for (const lpf::Rgb& c : o.palette) any = any || c.r || c.g || c.b;
  if (!any) {
    for (int i = 0; i < 256; ++i)
      o.palette[i] = {static_cast<uint8_t>(i), 128, static_cast<uint8_t>(255 - i)};
  }
  return lpf::write_lpf(fills_records(f), o);
}

std::vector<Shown> shown_pictures(const std::string& log) {
  std::vector<Shown> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    Shown s;
    if (std::sscanf(line.c_str(), "%" SCNu64 " frame %" SCNu64 " p=%" SCNx64 " d=%x", &s.ms, &s.retrace,
                    &s.pixels, &s.dac) == 4) {
      out.push_back(s);
    }
  }
  return out;
}

int fill_of(uint64_t pixels) {
  static const std::map<uint64_t, int> known = [] {
    std::map<uint64_t, int> k;
    for (int v = 0; v <= 255; ++v) k[picture_hash(filled(static_cast<uint8_t>(v)))] = v;
    return k;
  }();
  const auto it = known.find(pixels);
  return it == known.end() ? -1 : it->second;
}

std::vector<int> fill_sequence(const std::vector<Shown>& shown, int low, int high) {
  std::vector<int> seq;
  uint64_t last = 0;
  bool first = true;
  for (const Shown& s : shown) {
    if (!first && s.pixels == last) continue;
    first = false;
    last = s.pixels;
    const int v = fill_of(s.pixels);
    seq.push_back(v >= low && v <= high ? v : -1);
  }
  return seq;
}

}  // namespace animplay_e2e

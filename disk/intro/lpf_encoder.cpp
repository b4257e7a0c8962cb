// SPDX-License-Identifier: MIT
#include "disk/intro/lpf_encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lpf {
namespace {

constexpr uint32_t kSlotBytes = 65520;
constexpr int kMinRun = 4;        // shorter repeats go into dumps
constexpr int kMaxJoinedGap = 2;  // unchanged pixels a dump carries rather than skipping
constexpr uint32_t kMaxLong = 0x3FFF;

void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void emit_skip(Bytes& out, uint32_t n, CodeCounts* counts) {
  while (n > 0) {
    if (n <= 0x7F) {
      out.push_back(static_cast<uint8_t>(0x80 | n));
      if (counts) ++counts->short_skip;
      return;
    }
    const uint32_t w = std::min<uint32_t>(n, 0x7FFF);
    out.push_back(0x80);
    put16(out, w);
    if (counts) ++counts->long_skip;
    n -= w;
  }
}

void emit_dump(Bytes& out, const uint8_t* p, uint32_t n, CodeCounts* counts) {
  while (n > 0) {
    if (n <= 0x7F) {
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), p, p + n);
      if (counts) ++counts->dump;
      return;
    }
    const uint32_t w = std::min(n, kMaxLong);
    out.push_back(0x80);
    put16(out, 0x8000 + w);
    out.insert(out.end(), p, p + w);
    if (counts) ++counts->long_dump;
    p += w;
    n -= w;
  }
}

void emit_run(Bytes& out, uint8_t value, uint32_t n, CodeCounts* counts) {
  while (n > 0) {
    if (n <= 0xFF) {
      out.push_back(0x00);
      out.push_back(static_cast<uint8_t>(n));
      out.push_back(value);
      if (counts) ++counts->short_run;
      return;
    }
    const uint32_t w = std::min(n, kMaxLong);
    out.push_back(0x80);
    put16(out, 0xC000 + w);
    out.push_back(value);
    if (counts) ++counts->long_run;
    n -= w;
  }
}

uint32_t run_length(const uint8_t* p, uint32_t n) {
  uint32_t k = 1;
  while (k < n && p[k] == p[0]) ++k;
  return k;
}

// A changed stretch: runs where the same value repeats, dumps between them.
void emit_changed(Bytes& out, const uint8_t* p, uint32_t n, CodeCounts* counts) {
  uint32_t i = 0, dump_from = 0;
  while (i < n) {
    const uint32_t run = run_length(p + i, n - i);
    if (run >= kMinRun) {
      emit_dump(out, p + dump_from, i - dump_from, counts);
      emit_run(out, p[i], run, counts);
      i += run;
      dump_from = i;
    } else {
      i += run;
    }
  }
  emit_dump(out, p + dump_from, n - dump_from, counts);
}

}  // namespace

Bytes encode_delta(const Frame& from, const Frame& to, CodeCounts* counts) {
  Bytes out;
  const uint32_t n = kFrameBytes;
  uint32_t p = 0;
  for (;;) {
    uint32_t same = 0;
    while (p + same < n && from[p + same] == to[p + same]) ++same;
    if (p + same == n) break;  // nothing changes to the end: the end code says so
    emit_skip(out, same, counts);
    p += same;
    // The changed stretch runs on over short unchanged gaps.
    uint32_t end = p;
    for (;;) {
      while (end < n && from[end] != to[end]) ++end;
      uint32_t gap = 0;
      while (end + gap < n && from[end + gap] == to[end + gap] && gap <= kMaxJoinedGap) ++gap;
      if (end + gap < n && gap <= kMaxJoinedGap && from[end + gap] != to[end + gap]) {
        end += gap;
        continue;
      }
      break;
    }
    emit_changed(out, to.data() + p, end - p, counts);
    p = end;
  }
  out.push_back(0x80);
  put16(out, 0);
  return out;
}

Bytes delta_body(const Bytes& codes) {
  Bytes body;
  put16(body, 1);
  body.insert(body.end(), codes.begin(), codes.end());
  return body;
}

Bytes whole_frame_body(const Frame& frame) {
  Bytes body;
  put16(body, 0);
  body.insert(body.end(), frame.begin(), frame.end());
  return body;
}

Bytes make_record(const Bytes& body, const Bytes& extra) {
  Bytes r;
  r.push_back(0x42);
  if (extra.empty()) {
    r.push_back(0);
  } else {
    r.push_back(1);
    put16(r, static_cast<uint32_t>(extra.size()));
    r.insert(r.end(), extra.begin(), extra.end());
    if (extra.size() % 2 != 0) r.push_back(0);
  }
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

Bytes write_lpf(const std::vector<Bytes>& records, const FileOptions& o) {
  struct Page {
    uint16_t first = 0, count = 0;
    uint32_t data = 0;
  };
  std::vector<Page> pages;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const uint32_t size = static_cast<uint32_t>(records[i].size());
    if (size > 0xFFFF) throw std::runtime_error("record larger than 65535 bytes");
    const bool fits = !pages.empty() && pages.back().count < o.max_records_per_page &&
                      8 + 2u * (pages.back().count + 1) + pages.back().data + size <= kSlotBytes;
    if (!fits) pages.push_back(Page{static_cast<uint16_t>(i), 0, 0});
    ++pages.back().count;
    pages.back().data += size;
  }
  if (pages.size() > 256) throw std::runtime_error("more than 256 pages");

  Bytes out;
  out.insert(out.end(), {'L', 'P', 'F', ' '});
  put16(out, 256);
  put16(out, static_cast<uint32_t>(pages.size()));
  put32(out, static_cast<uint32_t>(records.size()));
  put16(out, static_cast<uint32_t>(o.max_records_per_page));
  put16(out, 1280);
  out.insert(out.end(), {'A', 'N', 'I', 'M'});
  put16(out, kWidth);
  put16(out, kHeight);
  out.push_back(0);  // variant
  out.push_back(o.version);
  out.push_back(o.has_last_delta ? 1 : 0);
  out.push_back(o.last_delta_valid ? 1 : 0);
  out.push_back(0);  // pixel type
  out.push_back(1);  // compression: skip/run/dump codes
  out.push_back(0);  // other records per frame
  out.push_back(1);  // bitmap type
  out.resize(64, 0);
  put32(out, o.counts_in_cycle_area ? 0 : static_cast<uint32_t>(records.size()));
  put16(out, o.frames_per_second);
  out.resize(128, 0);

  if (o.counts_in_cycle_area) {
    put32(out, static_cast<uint32_t>(records.size()));
    put16(out, o.frames_per_second);
  } else {
    for (std::size_t i = 0; i < 16 && i < o.cycles.size(); ++i) {
      put16(out, 0);
      put16(out, o.cycles[i].rate);
      put16(out, o.cycles[i].flags);
      out.push_back(o.cycles[i].low);
      out.push_back(o.cycles[i].high);
    }
  }
  out.resize(256, 0);
  for (const Rgb& c : o.palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
  for (const Page& p : pages) {
    put16(out, p.first);
    put16(out, p.count);
    put16(out, p.data);
  }
  out.resize(kFirstPageAt, 0);
  for (std::size_t n = 0; n < pages.size(); ++n) {
    out.resize(kFirstPageAt + n * kLargePage, 0);
    const Page& p = pages[n];
    put16(out, p.first);
    put16(out, p.count);
    put32(out, p.data);
    for (int i = 0; i < p.count; ++i) put16(out, static_cast<uint32_t>(records[p.first + i].size()));
    for (int i = 0; i < p.count; ++i) {
      const Bytes& r = records[p.first + i];
      out.insert(out.end(), r.begin(), r.end());
    }
  }
  return out;
}

Bytes encode_animation(const std::vector<Frame>& frames, const FileOptions& options, CodeCounts* counts) {
  std::vector<Bytes> records;
  static const char kNote[] = "Byte Herald 05";
  records.push_back(make_record(whole_frame_body(frames[0]), Bytes(kNote, kNote + sizeof kNote - 1)));
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] == frames[i - 1]) {
      records.emplace_back();  // an empty record leaves the frame as it is
    } else {
      records.push_back(make_record(delta_body(encode_delta(frames[i - 1], frames[i], counts))));
    }
  }
  if (options.has_last_delta) {
    records.push_back(make_record(delta_body(encode_delta(frames.back(), frames.front(), counts))));
  }
  return write_lpf(records, options);
}

}  // namespace lpf

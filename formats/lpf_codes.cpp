// SPDX-License-Identifier: MIT
#include "formats/lpf_codes.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"

namespace formats {

uint16_t record_header_size(const uint8_t* bytes) {
  if (bytes[1] == 0) return 2;
  const uint32_t extra = read_le16(bytes + 2);
  return static_cast<uint16_t>(4 + ((extra + 1) & ~1u));
}

namespace {

// Dumps are mostly a few bytes: two overlapping word copies cover any length up to twice the
// word, with no loop and no library call.
inline void copy_short(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else {
    *to = *from;
  }
}

// The skip/run/dump codes. Every code is checked against the bytes left in the body and against
// the end of the frame before it touches either.
ApplyResult decode_codes(const uint8_t* data, uint32_t size, uint8_t* frame) {
  uint32_t in = 0, p = 0;
  for (;;) {
    if (in >= size) return ApplyResult::lp5;
    const uint8_t c = data[in++];
    if (c >= 0x01 && c <= 0x7F) {
      if (size - in < c) return ApplyResult::lp5;
      if (kLpfFrameBytes - p < c) return ApplyResult::lpc;
      copy_short(frame + p, data + in, c);
      in += c;
      p += c;
    } else if (c > 0x80) {
      const uint32_t n = c - 0x80u;
      if (kLpfFrameBytes - p < n) return ApplyResult::lpc;
      p += n;
    } else if (c == 0x00) {
      if (size - in < 2) return ApplyResult::lp5;
      const uint8_t n = data[in], v = data[in + 1];
      in += 2;
      if (kLpfFrameBytes - p < n) return ApplyResult::lpc;
      std::memset(frame + p, v, n);
      p += n;
    } else {
      if (size - in < 2) return ApplyResult::lp5;
      const uint32_t w = read_le16(data + in);
      in += 2;
      if (w == 0) return ApplyResult::done;
      if (w < 0x8000) {
        if (kLpfFrameBytes - p < w) return ApplyResult::lpc;
        p += w;
      } else if (w < 0xC000) {
        const uint32_t n = w - 0x8000;
        if (size - in < n) return ApplyResult::lp5;
        if (kLpfFrameBytes - p < n) return ApplyResult::lpc;
        std::memcpy(frame + p, data + in, n);
        in += n;
        p += n;
      } else {
        const uint32_t n = w - 0xC000;
        if (size - in < 1) return ApplyResult::lp5;
        const uint8_t v = data[in++];
        if (kLpfFrameBytes - p < n) return ApplyResult::lpc;
        std::memset(frame + p, v, n);
        p += n;
      }
    }
  }
}

}  // namespace

ApplyResult apply_body(const uint8_t* body, uint32_t body_size, uint8_t* frame) {
  if (body_size == 0) return ApplyResult::done;
  if (body_size == 1) return ApplyResult::lp8;
  const uint16_t type = read_le16(body);
  const uint32_t d = body_size - 2;
  const uint8_t* data = body + 2;
  if (type == 0) {
    if (d != kLpfFrameBytes) return ApplyResult::lp9;
    std::memcpy(frame, data, kLpfFrameBytes);
    return ApplyResult::done;
  }
  if (type != 1) return ApplyResult::unsupported_type;
  if (d == 0) return ApplyResult::done;
  if (d < 3 || data[d - 3] != 0x80 || data[d - 2] != 0 || data[d - 1] != 0) return ApplyResult::lpa;
  return decode_codes(data, d, frame);
}

const char* internal_code_of(ApplyResult result) {
  switch (result) {
    case ApplyResult::lp8:
      return "LP8";
    case ApplyResult::lp9:
      return "LP9";
    case ApplyResult::lpa:
      return "LPA";
    case ApplyResult::lpc:
      return "LPC";
    case ApplyResult::lp5:
      return "LP5";
    default:
      return nullptr;
  }
}

// ---- Making records: the codes of a change between two frames.

namespace {

constexpr int kMinRun = 4;        // shorter repeats go into dumps
constexpr int kMaxJoinedGap = 2;  // unchanged pixels a dump carries rather than skipping
constexpr uint32_t kMaxLong = 0x3FFF;

void put16(LpfBytes& out, uint32_t v) {
  append_le16(out, static_cast<uint16_t>(v));
}

void emit_skip(LpfBytes& out, uint32_t n, CodeCounts* counts) {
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

void emit_dump(LpfBytes& out, const uint8_t* p, uint32_t n, CodeCounts* counts) {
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

void emit_run(LpfBytes& out, uint8_t value, uint32_t n, CodeCounts* counts) {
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
void emit_changed(LpfBytes& out, const uint8_t* p, uint32_t n, CodeCounts* counts) {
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

LpfBytes encode_delta(const LpfFrame& from, const LpfFrame& to, CodeCounts* counts) {
  LpfBytes out;
  const uint32_t n = kLpfFrameBytes;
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

LpfBytes delta_body(const LpfBytes& codes) {
  LpfBytes body;
  body.reserve(2 + codes.size());
  put16(body, 1);
  body.insert(body.end(), codes.begin(), codes.end());
  return body;
}

LpfBytes whole_frame_body(const LpfFrame& frame) {
  LpfBytes body;
  body.reserve(2 + frame.size());
  put16(body, 0);
  body.insert(body.end(), frame.begin(), frame.end());
  return body;
}

LpfBytes make_record(const LpfBytes& body, const LpfBytes& extra) {
  LpfBytes r;
  r.reserve(5 + extra.size() + body.size());
  r.push_back(kRecordIdentifier);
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

}  // namespace formats

// SPDX-License-Identifier: MIT
#include "programs/animplay/frame_record.h"

#include <cstring>

#include "programs/animplay/records.h"

namespace animplay {

uint16_t record_header_size(const uint8_t* bytes) {
  if (bytes[1] == 0) return 2;
  const uint32_t extra = static_cast<uint32_t>(bytes[2] | bytes[3] << 8);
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
      if (kFrameBytes - p < c) return ApplyResult::lpc;
      copy_short(frame + p, data + in, c);
      in += c;
      p += c;
    } else if (c > 0x80) {
      const uint32_t n = c - 0x80u;
      if (kFrameBytes - p < n) return ApplyResult::lpc;
      p += n;
    } else if (c == 0x00) {
      if (size - in < 2) return ApplyResult::lp5;
      const uint8_t n = data[in], v = data[in + 1];
      in += 2;
      if (kFrameBytes - p < n) return ApplyResult::lpc;
      std::memset(frame + p, v, n);
      p += n;
    } else {
      if (size - in < 2) return ApplyResult::lp5;
      const uint32_t w = static_cast<uint32_t>(data[in] | data[in + 1] << 8);
      in += 2;
      if (w == 0) return ApplyResult::done;
      if (w < 0x8000) {
        if (kFrameBytes - p < w) return ApplyResult::lpc;
        p += w;
      } else if (w < 0xC000) {
        const uint32_t n = w - 0x8000;
        if (size - in < n) return ApplyResult::lp5;
        if (kFrameBytes - p < n) return ApplyResult::lpc;
        std::memcpy(frame + p, data + in, n);
        in += n;
        p += n;
      } else {
        const uint32_t n = w - 0xC000;
        if (size - in < 1) return ApplyResult::lp5;
        const uint8_t v = data[in++];
        if (kFrameBytes - p < n) return ApplyResult::lpc;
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
  const uint16_t type = static_cast<uint16_t>(body[0] | body[1] << 8);
  const uint32_t d = body_size - 2;
  const uint8_t* data = body + 2;
  if (type == 0) {
    if (d != kFrameBytes) return ApplyResult::lp9;
    std::memcpy(frame, data, kFrameBytes);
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

}  // namespace animplay

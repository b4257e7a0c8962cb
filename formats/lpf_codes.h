// SPDX-License-Identifier: MIT
// The frame records of LPF animation files: the record header, the two body types (a whole frame,
// or skip/run/dump codes over the frame before), applying a body to the 320x200 frame, and making
// records from frames.
#pragma once

#include <cstdint>
#include <vector>

namespace formats {

inline constexpr uint32_t kLpfFrameBytes = 64000;   // a byte (palette index) per pixel, 320x200
inline constexpr uint8_t kRecordIdentifier = 0x42;  // "B"

enum class ApplyResult : uint8_t {
  done,
  unsupported_type,  // a body type other than 0 and 1
  lp8,               // a body of one byte
  lp9,               // a whole frame that is not 64000 bytes
  lpa,               // codes without their end code at the end of the body
  lpc,               // codes that carry the output past the frame
  lp5,               // a code that needs more bytes than its body holds
};

// The header size of a record by its flag byte: 2 without extra data, else 4 + the extra length
// rounded up to even. `bytes` holds the record's first four bytes (zeros past its end).
uint16_t record_header_size(const uint8_t* bytes);

// Applies a record body to the 64000-byte frame. Nothing is written outside the frame, and nothing
// read outside the body.
ApplyResult apply_body(const uint8_t* body, uint32_t body_size, uint8_t* frame);

// The internal error code of a result ("LP8" ...), or null for done and an unsupported type.
const char* internal_code_of(ApplyResult result);

using LpfFrame = std::vector<uint8_t>;  // 64000 palette indices
using LpfBytes = std::vector<uint8_t>;

// Which code kinds a delta used (for checking that every kind is exercised).
struct CodeCounts {
  int dump = 0, long_dump = 0, short_run = 0, long_run = 0, short_skip = 0, long_skip = 0;
};

// The skip/run/dump codes that turn `from` into `to`, ending with the end code.
LpfBytes encode_delta(const LpfFrame& from, const LpfFrame& to, CodeCounts* counts = nullptr);
// Body of type 1 (codes) or type 0 (the whole frame).
LpfBytes delta_body(const LpfBytes& codes);
LpfBytes whole_frame_body(const LpfFrame& frame);
// A record: the "B" header (with extra data when given), then the body.
LpfBytes make_record(const LpfBytes& body, const LpfBytes& extra = {});

}  // namespace formats

// SPDX-License-Identifier: MIT
// Frame records: the record header and the two body types, whole frame and skip/run/dump codes.
#pragma once

#include <cstdint>

namespace animplay {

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

}  // namespace animplay

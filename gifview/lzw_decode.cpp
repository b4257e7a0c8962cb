// SPDX-License-Identifier: MIT
#include "gifview/lzw_decode.h"

#include "gifview/gif_reader.h"
#include "gifview/picture_state.h"

namespace gifview {

DecoderState decoder;

namespace {

constexpr uint16_t kMasks[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};
constexpr uint16_t kTableSize = 4096;

// How the image's data came to an end while codes were still being read.
enum class Fetch { ok, end, failed };

inline void reset_table(DecoderState& d) {
  d.code_size = d.min_code_size + 1;
  d.clear_code = static_cast<uint16_t>(1u << d.min_code_size);
  d.code_limit = static_cast<uint16_t>(2 * d.clear_code);
  d.end_code = d.clear_code + 1;
  d.next_free = d.clear_code + 2;
  d.code_mask = kMasks[d.code_size];
}

// One byte of the data sub-blocks. A zero-length sub-block ends the image, like the end of the
// file's data; a failed read is an error.
inline Fetch fetch_data_byte(DecoderState& d, uint8_t& byte) {
  if (d.block_left == 0) {
    uint8_t count = 0;
    if (!read_byte(count)) return reader.failed ? Fetch::failed : Fetch::end;
    if (count == 0) return Fetch::end;
    d.block_left = count;
  }
  --d.block_left;
  if (!read_byte(byte)) return reader.failed ? Fetch::failed : Fetch::end;
  return Fetch::ok;
}

// The bits not yet used stay in bit_byte, lowest first; whole bytes are added above them as the
// code width needs.
inline Fetch get_code(DecoderState& d, uint16_t& code) {
  while (d.bits_left < d.code_size) {
    uint8_t byte = 0;
    if (Fetch f = fetch_data_byte(d, byte); f != Fetch::ok) return f;
    d.bit_byte |= static_cast<uint32_t>(byte) << d.bits_left;
    d.bits_left += 8;
  }
  code = static_cast<uint16_t>(d.bit_byte & d.code_mask);
  d.bit_byte >>= d.code_size;
  d.bits_left -= d.code_size;
  return Fetch::ok;
}

// The decoder proper, on a copy of the state that the compiler can keep in registers.
int decode(DecoderState& d, LzwWork& work, uint8_t* line, LineWriter& writer) {
  const uint16_t line_width = pic.line_width;
  const uint8_t* const map = pic.pixel_map;
  const auto end_result = [&](Fetch f) { return f == Fetch::failed ? kReadFailure : writer.visible_width; };
  const auto line_done = [&] {
    writer.put_line(writer.context, line);
    d.pixels_left = line_width;
  };
  // Nothing to place for an image without pixels, but its codes are still read to the end.
  const bool empty = line_width == 0;
  bool have_old = false;
  uint8_t* const stack_end = work.pixel_stack + sizeof(work.pixel_stack);

  for (;;) {
    uint16_t c = 0;
    if (Fetch f = get_code(d, c); f != Fetch::ok) return end_result(f);
    if (c == d.end_code) {
      if (!empty && d.pixels_left != line_width) writer.put_line(writer.context, line);
      return writer.visible_width;
    }
    if (c == d.clear_code || !have_old) {
      // After a clear (or at the very start) comes a root: its pixel starts the next string.
      if (c == d.clear_code) {
        reset_table(d);
        do {
          if (Fetch f = get_code(d, c); f != Fetch::ok) return end_result(f);
        } while (c == d.clear_code);
      }
      if (c > d.clear_code) return static_cast<int16_t>(c | 0x8000);
      d.old_code = c;
      d.first_char = static_cast<uint8_t>(c);
      have_old = true;
      if (!empty) {
        line[line_width - d.pixels_left] = map[c & 0xFF];
        if (--d.pixels_left == 0) line_done();
      }
      continue;
    }
    if (c > d.next_free) return static_cast<int16_t>(c | 0x8000);

    uint8_t* top = stack_end;
    uint16_t code = c;
    if (code == d.next_free) {
      *--top = d.first_char;
      code = d.old_code;
    }
    while (code >= d.clear_code) {
      *--top = work.suffix[code];
      code = work.prefix[code];
    }
    *--top = static_cast<uint8_t>(code);
    d.first_char = static_cast<uint8_t>(code);
    if (d.next_free < kTableSize) {
      work.suffix[d.next_free] = d.first_char;
      work.prefix[d.next_free] = d.old_code;
      ++d.next_free;
    }
    d.old_code = c;
    if (d.next_free >= d.code_limit && d.code_size < 12) {
      d.code_limit = static_cast<uint16_t>(d.code_limit * 2);
      d.code_mask = static_cast<uint16_t>(2 * d.code_mask + 1);
      ++d.code_size;
    }

    // The string is on the stack in order from `top`: move it into the line, spanning lines.
    if (empty) continue;
    while (top < stack_end) {
      uint16_t n = static_cast<uint16_t>(stack_end - top);
      if (n > d.pixels_left) n = d.pixels_left;
      uint8_t* out = line + (line_width - d.pixels_left);
      for (uint16_t i = 0; i < n; ++i) out[i] = map[top[i]];
      top += n;
      d.pixels_left -= n;
      if (d.pixels_left == 0) line_done();
    }
  }
}

}  // namespace

int decode_image(LzwWork& work, uint8_t* line, LineWriter& writer) {
  uint8_t m = 0;
  if (!read_byte(m)) return reader.failed ? kReadFailure : writer.visible_width;
  if (m < 2 || m > 9) return kBadCodeSize;
  DecoderState d;
  d.min_code_size = m;
  reset_table(d);
  d.pixels_left = pic.line_width;
  if (writer.begin) writer.begin(writer.context);
  const int result = decode(d, work, line, writer);
  decoder = d;
  return result;
}

}  // namespace gifview

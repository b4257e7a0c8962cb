// SPDX-License-Identifier: MIT
#include "gifview/lzw_decode.h"

#include <algorithm>
#include <cstring>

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

// Length of each code's string, so that a string that fits in the line goes straight there, last
// pixel first, without the stack.
uint16_t string_length[kTableSize];

// The code bits not yet used, lowest first, and the bytes of the current sub-block that stand in
// the read buffer, taken from there eight at a time. Bits above `count` may already hold the next
// byte of the run: it is the same byte when it is taken in.
struct Bits {
  uint64_t acc = 0;
  unsigned count = 0;
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
};

inline Bits open_run(Bits b, const DecoderState& d) {
  b.next = reader.file_buffer + reader.buffer_pos;
  b.end = b.next + std::min(d.block_left, reader.buffer_left);
  return b;
}

// Counts the bytes taken from the run off the reader and the sub-block.
inline void close_run(const Bits& b, DecoderState& d) {
  const auto taken = static_cast<uint16_t>(b.next - (reader.file_buffer + reader.buffer_pos));
  reader.buffer_pos = static_cast<uint16_t>(reader.buffer_pos + taken);
  reader.buffer_left = static_cast<uint16_t>(reader.buffer_left - taken);
  d.block_left = static_cast<uint16_t>(d.block_left - taken);
}

// Whole bytes are only ever left over from the run in hand: they go back to the reader, so that
// what follows the image is read from just after the byte that held the last code's bits.
inline void give_back(const Bits& b, DecoderState& d) {
  close_run(b, d);
  const auto whole = static_cast<uint16_t>(b.count / 8);
  reader.buffer_pos = static_cast<uint16_t>(reader.buffer_pos - whole);
  reader.buffer_left = static_cast<uint16_t>(reader.buffer_left + whole);
  d.block_left = static_cast<uint16_t>(d.block_left + whole);
  d.bits_left = static_cast<uint16_t>(b.count % 8);
  d.bit_byte = static_cast<uint32_t>(b.acc & ((1u << d.bits_left) - 1));
}

// Byte by byte up to `width` bits, across sub-blocks and buffer refills.
[[gnu::noinline]] Bits fill_slowly(Bits b, DecoderState& d, unsigned width, Fetch& fetch) {
  fetch = Fetch::ok;
  while (b.count < width) {
    uint8_t byte = 0;
    if (b.next < b.end) {
      byte = *b.next++;
    } else {
      close_run(b, d);
      fetch = fetch_data_byte(d, byte);
      b = open_run(b, d);
      if (fetch != Fetch::ok) return b;
    }
    b.acc |= static_cast<uint64_t>(byte) << b.count;
    b.count += 8;
  }
  return b;
}

// The decoder proper. The table's state lives in locals the compiler can keep in registers (the
// pixel stores could alias any memory), and goes back to `d` at the end.
int decode(DecoderState& d, LzwWork& work, uint8_t* line, LineWriter& writer) {
  const uint16_t line_width = pic.line_width;
  const uint8_t* const map = pic.pixel_map;
  uint8_t* const suffix = work.suffix;
  uint16_t* const prefix = work.prefix;
  uint16_t* const length = string_length;
  // Nothing to place for an image without pixels, but its codes are still read to the end.
  const bool empty = line_width == 0;
  uint8_t* const line_end = line + line_width;
  uint8_t* out = line;
  uint8_t* const stack_end = work.pixel_stack + sizeof(work.pixel_stack);

  const uint16_t clear_code = d.clear_code, end_code = d.end_code;
  unsigned code_size = d.code_size, code_mask = d.code_mask, code_limit = d.code_limit;
  unsigned next_free = d.next_free, old_code = 0;
  uint8_t first_char = 0;
  bool have_old = false;
  for (unsigned r = 0; r < clear_code; ++r) length[r] = 1;
  Bits b = open_run(Bits{}, d);

  const auto finish = [&](int result) {
    give_back(b, d);
    d.code_size = static_cast<uint16_t>(code_size);
    d.code_mask = static_cast<uint16_t>(code_mask);
    d.code_limit = static_cast<uint16_t>(code_limit);
    d.next_free = static_cast<uint16_t>(next_free);
    d.old_code = static_cast<uint16_t>(old_code);
    d.first_char = first_char;
    d.pixels_left = static_cast<uint16_t>(line_end - out);
    return result;
  };
  const auto end_result = [&](Fetch f) {
    return finish(f == Fetch::failed ? kReadFailure : writer.visible_width);
  };
  const auto line_done = [&] {
    writer.put_line(writer.context, line);
    out = line;
  };
  // The next code: eight bytes at once while the run has them.
  const auto get_code = [&](unsigned& code) {
    if (b.count < code_size) {
      if (b.end - b.next >= 8) {
        uint64_t eight;
        std::memcpy(&eight, b.next, 8);
        b.acc |= eight << b.count;
        const unsigned taken = (63 - b.count) >> 3;
        b.next += taken;
        b.count += 8 * taken;
      } else {
        Fetch f;
        b = fill_slowly(b, d, code_size, f);
        if (f != Fetch::ok) return f;
      }
    }
    code = static_cast<unsigned>(b.acc) & code_mask;
    b.acc >>= code_size;
    b.count -= code_size;
    return Fetch::ok;
  };
  const auto add_string = [&] {
    if (next_free < kTableSize) {
      suffix[next_free] = first_char;
      prefix[next_free] = static_cast<uint16_t>(old_code);
      length[next_free] = static_cast<uint16_t>(length[old_code] + 1);
      ++next_free;
    }
    if (next_free >= code_limit && code_size < 12) {
      code_limit *= 2;
      code_mask = 2 * code_mask + 1;
      ++code_size;
    }
  };

  for (;;) {
    unsigned c = 0;
    if (Fetch f = get_code(c); f != Fetch::ok) return end_result(f);
    if (c < clear_code && have_old) {
      // A root: one pixel.
      first_char = static_cast<uint8_t>(c);
      add_string();
      old_code = c;
      if (empty) continue;
      *out++ = map[c];
      if (out == line_end) line_done();
      continue;
    }
    if (c == end_code) {
      if (!empty && out != line) writer.put_line(writer.context, line);
      return finish(writer.visible_width);
    }
    if (c == clear_code || !have_old) {
      // After a clear (or at the very start) comes a root: its pixel starts the next string.
      if (c == clear_code) {
        code_size = d.min_code_size + 1u;
        code_limit = 2u * clear_code;
        next_free = clear_code + 2u;
        code_mask = kMasks[code_size];
        do {
          if (Fetch f = get_code(c); f != Fetch::ok) return end_result(f);
        } while (c == clear_code);
      }
      if (c > clear_code) return finish(static_cast<int16_t>(c | 0x8000));
      old_code = c;
      first_char = static_cast<uint8_t>(c);
      have_old = true;
      if (!empty) {
        *out++ = map[c];
        if (out == line_end) line_done();
      }
      continue;
    }
    if (c > next_free) return finish(static_cast<int16_t>(c | 0x8000));

    const unsigned n = c == next_free ? length[old_code] + 1u : length[c];
    if (n <= static_cast<unsigned>(line_end - out)) {
      // The string fits in the line: written in place from its last pixel back to its root.
      uint8_t* p = out + n - 1;
      unsigned code = c;
      if (code == next_free) {
        *p-- = map[first_char];
        code = old_code;
      }
      while (code >= clear_code) {
        *p-- = map[suffix[code]];
        code = prefix[code];
      }
      *p = map[code];
      first_char = static_cast<uint8_t>(code);
      add_string();
      old_code = c;
      out += n;
      if (out == line_end) line_done();
      continue;
    }

    // A string that runs past the end of the line: unwound on the stack, then moved line by line.
    uint8_t* top = stack_end;
    unsigned code = c;
    if (code == next_free) {
      *--top = first_char;
      code = old_code;
    }
    while (code >= clear_code) {
      *--top = suffix[code];
      code = prefix[code];
    }
    *--top = static_cast<uint8_t>(code);
    first_char = static_cast<uint8_t>(code);
    add_string();
    old_code = c;
    if (empty) continue;
    while (top < stack_end) {
      const auto room = static_cast<std::size_t>(line_end - out);
      const std::size_t k = std::min(static_cast<std::size_t>(stack_end - top), room);
      for (std::size_t i = 0; i < k; ++i) out[i] = map[top[i]];
      top += k;
      out += k;
      if (out == line_end) line_done();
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

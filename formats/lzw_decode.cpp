// SPDX-License-Identifier: MIT
#include "formats/lzw_decode.h"

#include <algorithm>
#include <cstring>

namespace formats {

namespace {

// The decoder's state of one image.
struct DecoderState {
  uint16_t code_size = 0;
  uint16_t clear_code = 0, end_code = 0;
  uint16_t next_free = 0;
  uint16_t code_limit = 0, code_mask = 0;
  uint32_t bit_byte = 0;
  uint16_t bits_left = 0;
  uint16_t block_left = 0;
  uint16_t pixels_left = 0;
  uint16_t min_code_size = 0;
};

constexpr uint16_t kMasks[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};
constexpr uint16_t kTableSize = LzwDecodeTables::kCodes;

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

// The next byte of the input, refilled when it is empty; false when no byte came.
inline bool read_byte(LzwInput& in, uint8_t& byte) {
  if (in.left == 0 && !(in.refill && in.refill(in.context, in))) return false;
  byte = *in.next++;
  --in.left;
  return true;
}

// One byte of the data sub-blocks. A zero-length sub-block ends the image, like the end of the
// file's data; a failed read is an error.
inline Fetch fetch_data_byte(LzwInput& in, DecoderState& d, uint8_t& byte) {
  if (d.block_left == 0) {
    uint8_t count = 0;
    if (!read_byte(in, count)) return in.failed ? Fetch::failed : Fetch::end;
    if (count == 0) return Fetch::end;
    d.block_left = count;
  }
  --d.block_left;
  if (!read_byte(in, byte)) return in.failed ? Fetch::failed : Fetch::end;
  return Fetch::ok;
}

inline void set_pixel(uint64_t& piece, unsigned at, uint8_t pixel) {
  reinterpret_cast<uint8_t*>(&piece)[at] = pixel;
}

// The code bits not yet used, lowest first, and the bytes of the current sub-block that stand in
// the read buffer, taken from there eight at a time. Bits above `count` may already hold the next
// byte of the run: it is the same byte when it is taken in.
struct Bits {
  uint64_t acc = 0;
  unsigned count = 0;
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
};

inline Bits open_run(Bits b, const LzwInput& in, const DecoderState& d) {
  b.next = in.next;
  b.end = b.next + std::min(d.block_left, in.left);
  return b;
}

// Counts the bytes taken from the run off the input and the sub-block.
inline void close_run(const Bits& b, LzwInput& in, DecoderState& d) {
  const auto taken = static_cast<uint16_t>(b.next - in.next);
  in.next += taken;
  in.left = static_cast<uint16_t>(in.left - taken);
  d.block_left = static_cast<uint16_t>(d.block_left - taken);
}

// After the last code, whole bytes are only ever left over from the run in hand: they go back to
// the input, so that what follows the image is read from just after the byte that held the last
// code's bits.
inline void give_back(const Bits& b, LzwInput& in, DecoderState& d) {
  close_run(b, in, d);
  const auto whole = static_cast<uint16_t>(b.count / 8);
  in.next -= whole;
  in.left = static_cast<uint16_t>(in.left + whole);
  d.block_left = static_cast<uint16_t>(d.block_left + whole);
  d.bits_left = static_cast<uint16_t>(b.count % 8);
  d.bit_byte = static_cast<uint32_t>(b.acc & ((1u << d.bits_left) - 1));
}

struct Filled {
  Bits bits;
  Fetch fetch;
};

// Byte by byte up to `width` bits, across sub-blocks and buffer refills.
[[gnu::noinline]] Filled fill_slowly(Bits b, LzwInput& in, DecoderState& d, unsigned width) {
  while (b.count < width) {
    uint8_t byte = 0;
    if (b.next < b.end) {
      byte = *b.next++;
    } else {
      close_run(b, in, d);
      const Fetch f = fetch_data_byte(in, d, byte);
      b = open_run(b, in, d);
      if (f != Fetch::ok) return {b, f};
    }
    b.acc |= static_cast<uint64_t>(byte) << b.count;
    b.count += 8;
  }
  return {b, Fetch::ok};
}

// The next `width` bits: eight bytes at once while the run has them, then byte by byte.
inline Fetch take_code(Bits& b, LzwInput& in, DecoderState& d, unsigned width, unsigned& code) {
  if (b.count < width) [[unlikely]] {
    if (b.end - b.next >= 8) [[likely]] {
      uint64_t eight;
      std::memcpy(&eight, b.next, 8);
      b.acc |= eight << b.count;
      const unsigned taken = (63 - b.count) >> 3;
      b.next += taken;
      b.count += 8 * taken;
    } else {
      while (b.count < width && b.next < b.end) {
        b.acc |= static_cast<uint64_t>(*b.next++) << b.count;
        b.count += 8;
      }
      if (b.count < width) {
        const Filled filled = fill_slowly(b, in, d, width);
        b = filled.bits;
        if (filled.fetch != Fetch::ok) return filled.fetch;
      }
    }
  }
  code = static_cast<unsigned>(b.acc) & ((1u << width) - 1);
  b.acc >>= width;
  b.count -= width;
  return Fetch::ok;
}

// Where the decoder stopped.
struct Stop {
  Bits bits;
  unsigned code_size, code_limit, next_free;
  uint16_t pixels_left;
};

int stop(LzwInput& in, DecoderState& d, int result, const Stop s) {
  give_back(s.bits, in, d);
  d.code_size = static_cast<uint16_t>(s.code_size);
  d.code_mask = kMasks[s.code_size];
  d.code_limit = static_cast<uint16_t>(s.code_limit);
  d.next_free = static_cast<uint16_t>(s.next_free);
  d.pixels_left = s.pixels_left;
  return result;
}

// Hands over every complete line at the start of the scratch area and moves what is left of the
// last string to its start. Returns the new write position. Each line is copied to the caller's
// line, which so keeps the last line handed over (the tail of a partial last line shows it).
uint8_t* hand_over_lines(uint8_t* scratch, uint8_t* out, uint8_t* line, uint16_t line_width,
                         LineWriter& writer) {
  if (line_width == 0) return scratch;  // an image without pixels: nothing is kept
  const uint8_t* from = scratch;
  while (out - from >= line_width) {
    std::memcpy(line, from, line_width);
    writer.put_line(writer.context, line);
    from += line_width;
  }
  const auto left = static_cast<std::size_t>(out - from);
  std::memmove(scratch, from, left);
  return scratch + left;
}

// Each root's string: its one pixel, through the map.
void set_roots(LzwDecodeTables& t, unsigned clear_code, const uint8_t* pixel_map) {
  for (unsigned r = 0; r < clear_code; ++r) {
    t.piece[r] = 0;
    set_pixel(t.piece[r], 0, pixel_map[r & 0xFF]);
    t.length_less_one[r] = 0;
  }
}

// Writes the string of `code` (of less_one + 1 pixels) at `out`, piece by piece from its end.
[[gnu::always_inline]] inline void write_string(uint8_t* out, const uint64_t* piece, const uint16_t* before,
                                                unsigned code, unsigned less_one) {
  uint8_t* p = out + (less_one & ~7u);
  for (;;) {
    std::memcpy(p, &piece[code], 8);
    if (p == out) break;
    p -= 8;
    code = before[code];
  }
}

// The entry the next code defines (`code`), filled ahead from the string of `from` (of `length`
// pixels, the first `first`): its last pixel stays `first` until the next string's first pixel is
// known (it is the same when the next code is this entry's own).
[[gnu::always_inline]] inline void fill_ahead(LzwDecodeTables& t, unsigned code, unsigned from,
                                              unsigned length, uint8_t first) {
  const unsigned at = length & 7;
  t.piece[code] = t.piece[from];
  t.before[code] = static_cast<uint16_t>(at ? t.before[from] : from);
  t.length_less_one[code] = static_cast<uint16_t>(length);
  set_pixel(t.piece[code], at, first);
}

// At the end code: what there is of a last, partial line goes to the writer.
void hand_over_last_line(const uint8_t* scratch, const uint8_t* out, uint8_t* line, LineWriter& writer) {
  if (out == scratch) return;
  std::memcpy(line, scratch, static_cast<std::size_t>(out - scratch));
  writer.put_line(writer.context, line);
}

// The decoder proper. The table's state lives in locals the compiler can keep in registers (the
// pixel stores could alias any memory), and goes back to `d` at the end. The entry that the next
// code defines is filled ahead, so a code for the string being defined is unwound like any other.
int decode(LzwInput& in, DecoderState& d, const LzwImage& image, uint8_t* line, LineWriter& writer,
           LzwDecodeTables& t) {
  const uint16_t line_width = image.line_width;
  const uint8_t* const pixel_map = image.pixel_map;
  uint64_t* const piece = t.piece;
  uint16_t* const before = t.before;
  uint16_t* const length_less_one = t.length_less_one;
  uint8_t* const scratch = t.scratch;
  uint8_t* const line_end = scratch + line_width;
  uint8_t* out = scratch;

  const unsigned clear_code = d.clear_code, end_code = d.end_code;
  unsigned code_size = d.code_size, code_limit = d.code_limit, next_free = d.next_free;
  unsigned c = 0;
  set_roots(t, clear_code, pixel_map);
  Bits b = open_run(Bits{}, in, d);

  // Every way out; inlined, so that none of the state needs an address.
  const auto finish = [&](int result) __attribute__((always_inline)) {
    return stop(in, d, result,
                Stop{b, code_size, code_limit, next_free, static_cast<uint16_t>(line_end - out)});
  };
  // The data ended while bits were still wanted: every byte before that end was needed.
  const auto fetch_result = [&](Fetch f) __attribute__((always_inline)) {
    b.count = 0;
    return finish(f == Fetch::failed ? kReadFailure : writer.visible_width);
  };

  if (Fetch f = take_code(b, in, d, code_size, c); f != Fetch::ok) return fetch_result(f);
  if (c == end_code) return finish(writer.visible_width);
  for (;;) {
    if (c == clear_code) {
      code_size = d.min_code_size + 1u;
      code_limit = 2u * clear_code;
      next_free = clear_code + 2u;
      do {
        if (Fetch f = take_code(b, in, d, code_size, c); f != Fetch::ok) return fetch_result(f);
      } while (c == clear_code);
    }
    // After a clear (or at the very start) comes a root: its pixel starts the next string.
    if (c > clear_code) return finish(static_cast<int16_t>(c | 0x8000));
    const uint8_t root = pixel_map[c & 0xFF];
    *out++ = root;
    if (out >= line_end) out = hand_over_lines(scratch, out, line, line_width, writer);
    fill_ahead(t, next_free, c, 1, root);

    for (;;) {
      if (Fetch f = take_code(b, in, d, code_size, c); f != Fetch::ok) return fetch_result(f);
      if (c > next_free || c - clear_code <= 1) [[unlikely]]
        break;
      // A root or a string of the table.
      const unsigned less_one = length_less_one[c];
      write_string(out, piece, before, c, less_one);
      const uint8_t first = *out;
      out += less_one + 1;
      if (next_free < kTableSize) {
        set_pixel(piece[next_free], length_less_one[next_free] & 7, first);
        if (++next_free == code_limit && code_size < 12) {
          code_limit *= 2;
          ++code_size;
        }
        if (next_free < kTableSize) fill_ahead(t, next_free, c, less_one + 1, first);
      }
      if (out >= line_end) [[unlikely]]
        out = hand_over_lines(scratch, out, line, line_width, writer);
    }
    if (c == end_code) {
      hand_over_last_line(scratch, out, line, writer);
      return finish(writer.visible_width);
    }
    if (c != clear_code) return finish(static_cast<int16_t>(c | 0x8000));  // beyond the table
  }
}

}  // namespace

int decode_image(LzwInput& input, const LzwImage& image, uint8_t* line, LineWriter& writer,
                 LzwDecodeTables& tables) {
  uint8_t m = 0;
  if (!read_byte(input, m)) return input.failed ? kReadFailure : writer.visible_width;
  if (m < 2 || m > 9) return kBadCodeSize;
  DecoderState d;
  d.min_code_size = m;
  reset_table(d);
  d.pixels_left = image.line_width;
  if (writer.begin) writer.begin(writer.context);
  return decode(input, d, image, line, writer, tables);
}

}  // namespace formats

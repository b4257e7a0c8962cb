// SPDX-License-Identifier: MIT
#include "formats/lzw_encode.h"

#include <cstring>

namespace formats {

namespace {

constexpr uint8_t kFullBlock = 254;

void append(LzwEncoder& e, uint8_t byte) {
  e.buffer[e.fill++] = byte;
}

void open_sub_block(LzwEncoder& e) {
  e.length_byte = e.fill;
  append(e, kFullBlock);
  e.block_left = kFullBlock;
}

// The first slot to look at for a string: the key's bits mixed, then scaled onto the slots.
uint32_t first_slot(uint32_t key) {
  return static_cast<uint32_t>((uint64_t{key * 0x9E3779B1u} * kStringSlots) >> 32);
}

}  // namespace

void lzw_reset(LzwEncoder& e, uint16_t m) {
  e.min_code_size = m;
  e.code_width = static_cast<uint16_t>(m + 1);
  e.clear_code = static_cast<uint16_t>(1u << m);
  e.end_code = e.clear_code + 1;
  e.next_code = e.clear_code + 2;
  e.code_limit = static_cast<uint16_t>(2 * e.clear_code);
  // The root codes are no entries: a root's code is its pixel.
  std::memset(e.tables->strings, 0xFF, sizeof e.tables->strings);
}

int flush_gif_buffer(LzwEncoder& e, bool force) {
  if (!force && (e.fill < e.buffer_size || e.block_left != 0)) return 0;
  if (e.fill && !e.output(e.output_context, e.buffer, e.fill)) return -3;
  e.fill = 0;
  return 0;
}

// lzw_put_code's work, inlined into the encoder's loop.
inline int put_code(LzwEncoder& e, uint16_t code) {
  e.accumulator |= static_cast<uint32_t>(code & ((1u << e.write_width) - 1)) << e.pending_bits;
  e.pending_bits = static_cast<uint16_t>(e.pending_bits + e.write_width);
  while (e.pending_bits > 7) {
    append(e, static_cast<uint8_t>(e.accumulator));
    e.accumulator >>= 8;
    e.pending_bits -= 8;
    if (--e.block_left == 0) {
      if (flush_gif_buffer(e, false) != 0) return -3;
      open_sub_block(e);
    }
  }
  // A wider code takes effect from the second code written after the table grew.
  e.write_width = e.code_width;
  return 0;
}

int lzw_put_code(LzwEncoder& e, uint16_t code) {
  return put_code(e, code);
}

int lzw_start(LzwEncoder& e, uint16_t m) {
  e.fill = 0;
  open_sub_block(e);
  lzw_reset(e, m);
  e.write_width = e.code_width;
  e.accumulator = 0;
  e.pending_bits = 0;
  e.have_prefix = false;
  return lzw_put_code(e, e.clear_code);
}

int lzw_put_pixels(LzwEncoder& e, const uint8_t* pixels, uint32_t count) {
  uint32_t* const strings = e.tables->strings;
  uint32_t i = 0;
  if (count > 0 && !e.have_prefix) {
    e.prefix = pixels[i++];
    e.have_prefix = true;
  }
  // The string matched so far and the next free code stay in registers; the encoder hears of
  // them before anything else looks.
  uint32_t prefix = e.prefix;
  uint32_t next_code = e.next_code;
  for (; i < count; ++i) {
    const uint8_t k = pixels[i];
    const uint32_t key = prefix << 8 | k;
    uint32_t slot = first_slot(key);
    uint32_t entry;
    while ((entry = strings[slot]) >> 12 != key) {
      if (entry == kNoString) break;
      if (++slot == kStringSlots) slot = 0;
    }
    if (entry != kNoString) {
      prefix = entry & 0xFFF;
      continue;
    }
    strings[slot] = key << 12 | next_code;
    ++next_code;
    if (put_code(e, static_cast<uint16_t>(prefix)) != 0) return -3;
    prefix = k;
    // Only a new string moves the table on.
    if (next_code == e.code_limit) {
      if (e.code_width < 12) {
        ++e.code_width;
        e.code_limit = static_cast<uint16_t>(e.code_limit * 2);
      } else {
        lzw_reset(e, e.min_code_size);
        next_code = e.next_code;
        if (put_code(e, e.clear_code) != 0) return -3;
      }
    }
  }
  e.prefix = static_cast<uint16_t>(prefix);
  e.next_code = static_cast<uint16_t>(next_code);
  return 0;
}

int lzw_finish(LzwEncoder& e) {
  if (e.have_prefix && lzw_put_code(e, e.prefix) != 0) return -3;
  if (lzw_put_code(e, e.end_code) != 0) return -3;
  if (e.pending_bits > 0) {
    append(e, static_cast<uint8_t>(e.accumulator));
    e.accumulator = 0;
    e.pending_bits = 0;
    --e.block_left;
  }
  const uint8_t length = static_cast<uint8_t>(kFullBlock - e.block_left);
  e.buffer[e.length_byte] = length;
  if (length != 0) append(e, 0x00);
  append(e, 0x3B);
  return flush_gif_buffer(e, true);
}

}  // namespace formats

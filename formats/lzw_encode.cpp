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

}  // namespace

void lzw_reset(LzwEncoder& e, uint16_t m) {
  e.min_code_size = m;
  e.code_width = static_cast<uint16_t>(m + 1);
  e.clear_code = static_cast<uint16_t>(1u << m);
  e.end_code = e.clear_code + 1;
  e.next_code = e.clear_code + 2;
  e.code_limit = static_cast<uint16_t>(2 * e.clear_code);
  std::memset(e.tables->first_child, 0, sizeof e.tables->first_child);
  std::memset(e.tables->next_sibling, 0, sizeof e.tables->next_sibling);
  for (unsigned i = 0; i < e.clear_code && i < 256; ++i) e.tables->suffix[i] = static_cast<uint8_t>(i);
}

int flush_gif_buffer(LzwEncoder& e, bool force) {
  if (!force && (e.fill < e.buffer_size || e.block_left != 0)) return 0;
  if (e.fill && !e.output(e.output_context, e.buffer, e.fill)) return -3;
  e.fill = 0;
  return 0;
}

int lzw_put_code(LzwEncoder& e, uint16_t code) {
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
  LzwTables& t = *e.tables;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t k = pixels[i];
    if (!e.have_prefix) {
      e.prefix = k;
      e.have_prefix = true;
      continue;
    }
    uint16_t c = t.first_child[e.prefix];
    bool found = false;
    if (c == 0) {
      t.first_child[e.prefix] = e.next_code;
    } else if (t.suffix[c] == k) {
      found = true;
    } else {
      for (;;) {
        const uint16_t next = t.next_sibling[c];
        if (next == 0) {
          t.next_sibling[c] = e.next_code;
          break;
        }
        c = next;
        if (t.suffix[c] == k) {
          found = true;
          break;
        }
      }
    }
    if (found) {
      e.prefix = c;
    } else {
      t.suffix[e.next_code] = k;
      ++e.next_code;
      if (lzw_put_code(e, e.prefix) != 0) return -3;
      e.prefix = k;
    }
    if (e.next_code == e.code_limit) {
      if (e.code_width < 12) {
        ++e.code_width;
        e.code_limit = static_cast<uint16_t>(e.code_limit * 2);
      } else {
        lzw_reset(e, e.min_code_size);
        if (lzw_put_code(e, e.clear_code) != 0) return -3;
      }
    }
  }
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

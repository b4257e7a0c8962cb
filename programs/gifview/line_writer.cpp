// SPDX-License-Identifier: MIT
#include "programs/gifview/line_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint8_t kPassStart[4] = {0, 4, 2, 1};
constexpr uint8_t kPassStep[4] = {8, 8, 4, 2};
constexpr uint32_t kBankSize = 0x10000;

// The picture row of the next line, or -1 when the image has no more rows.
int take_picture_row(PlacedImage& im) {
  if (!im.interlaced) return im.next_row < im.image_rows ? im.next_row++ : -1;
  while (im.pass < 4 && im.next_row >= im.image_rows) {
    ++im.pass;
    if (im.pass < 4) im.next_row = kPassStart[im.pass];
    im.bank = -1;  // each pass selects its bank afresh
  }
  if (im.pass >= 4) return -1;
  const int row = im.next_row;
  im.next_row = static_cast<uint16_t>(im.next_row + kPassStep[im.pass]);
  return row;
}

void write_row(PlacedImage& im, uint32_t o, const uint8_t* pixels, uint32_t count) {
  if (o >= im.rows || count == 0) return;
  const uint32_t row_start = im.start + o * im.pitch;
  if (im.planar) {
    write_planar_pixels(row_start, im.start_bit, pixels, count, im.limit);
  } else if (im.to_buffer) {
    if (row_start >= im.limit) return;
    count = std::min<uint32_t>(count, im.limit - row_start);
    pc::copy_to_far(pc::FarPtr{im.buffer_linear + row_start}, pixels, count);
  } else {
    write_banked_bytes(row_start, pixels, count, im.bank, static_cast<int>(BankUse::write), im.limit);
  }
}

void begin_image(void* context) {
  PlacedImage& im = *static_cast<PlacedImage*>(context);
  im.pass = 0;
  im.next_row = 0;
  im.bank = -1;
}

void put_line(void* context, const uint8_t* pixels) {
  PlacedImage& im = *static_cast<PlacedImage*>(context);
  const int r = take_picture_row(im);
  if (r < 0) return;
  uint32_t count = im.visible;
  if (im.double_pixels) {
    uint8_t* const doubled_line = writer_lines().doubled_line;
    for (uint32_t x = 0; x < count; ++x) doubled_line[2 * x] = doubled_line[2 * x + 1] = pixels[x];
    pixels = doubled_line;
    count *= 2;
  }
  const uint32_t o = im.double_rows ? 2u * r : static_cast<uint32_t>(r);
  write_row(im, o, pixels, count);
  if (im.double_rows) write_row(im, o + 1, pixels, count);
}

}  // namespace

LineWriter make_line_writer(PlacedImage& image) {
  LineWriter w;
  w.begin = begin_image;
  w.put_line = put_line;
  w.context = &image;
  w.visible_width = image.visible;
  return w;
}

void begin_planar_writes() {
  pc::outportb(0x3CE, 0x05);
  pc::outportb(0x3CF, 0x02);
  pc::outportb(0x3CE, 0x08);
}

void end_planar_writes() {
  pc::outportb(0x3CE, 0x08);
  pc::outportb(0x3CF, 0xFF);
  pc::outportb(0x3CE, 0x05);
  pc::outportb(0x3CF, 0x00);
}

namespace {

// The bit mask as this writer last set it: a port write only when it changes.
struct BitMask {
  int now = -1;
  void set(uint8_t mask) {
    if (now == mask) return;
    pc::outportb(0x3CF, mask);
    now = mask;
  }
};

// The window continues at B000h beyond the first 64K of a plane.
uint16_t planar_segment(uint32_t offset) {
  return static_cast<uint16_t>(0xA000 + ((offset >> 16) << 12));
}

// Eight pixels as one word, only the four bits write mode 2 takes of each.
uint64_t eight_colours(const uint8_t* p) {
  uint64_t eight;
  std::memcpy(&eight, p, 8);
  return eight & 0x0F0F0F0F0F0F0F0Full;
}

constexpr uint64_t kLowBits = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;

// The top bit of each of the eight pixels (values up to 15) that differs from `colour`.
uint64_t differing(uint64_t eight, uint8_t colour) {
  return ((eight ^ (colour * kLowBits)) + 0x7F7F7F7F7F7F7F7Full) & kHighBits;
}

// The top bits of the eight pixels as a bit mask, the first pixel in bit 7.
uint8_t pixel_mask(uint64_t top_bits) {
  return static_cast<uint8_t>(((top_bits >> 7) * 0x8040201008040201ull) >> 56);
}

// One write per colour of the pixels in `others` (their top bits) under its bits, each after a
// read that loads the latches, so the byte's other pixels stay as they are.
void write_under_mask(BitMask& mask, uint32_t offset, uint64_t eight, uint64_t others) {
  const uint16_t segment = planar_segment(offset);
  const auto within = static_cast<uint16_t>(offset);
  while (others) {
    const auto colour = static_cast<uint8_t>(eight >> (__builtin_ctzll(others) & ~7));
    const uint64_t same = ~differing(eight, colour) & kHighBits;
    mask.set(pixel_mask(same & others));
    (void)pc::peekb(segment, within);
    pc::pokeb(segment, within, colour);
    others &= ~same;
  }
}

// A byte only partly covered by the row: `n` pixels from `bit` on.
void write_part_byte(BitMask& mask, uint32_t offset, uint8_t bit, const uint8_t* pixels, uint32_t n) {
  uint8_t eight[8] = {};
  const unsigned first = 7 - static_cast<unsigned>(__builtin_ctz(bit));  // the first pixel's place
  std::memcpy(eight + first, pixels, n);
  const uint64_t covered = (~0ull >> (64 - 8 * n)) << (8 * first) & kHighBits;
  write_under_mask(mask, offset, eight_colours(eight), covered);
}

// Up to 256 whole bytes: each plane's bits of them in one block move, write mode 0 under the full
// bit mask with the map mask on that plane, so no byte needs its latches or a mask of its own;
// then write mode 2 again, as the odd pixels of the row's ends take it.
void write_whole_bytes(BitMask& mask, uint32_t offset, const uint8_t* pixels, uint32_t n) {
  uint8_t planes[4][256];
  for (uint32_t k = 0; k < n; ++k) {
    const uint64_t eight = eight_colours(pixels + 8 * k);
    for (unsigned p = 0; p < 4; ++p) planes[p][k] = pixel_mask(((eight >> p) & kLowBits) << 7);
  }
  mask.set(0xFF);
  pc::outportb(0x3CE, 0x05);
  pc::outportb(0x3CF, 0x00);
  pc::outportb(0x3C4, 0x02);
  const pc::FarPtr at = pc::MK_FP(planar_segment(offset), static_cast<uint16_t>(offset));
  for (unsigned p = 0; p < 4; ++p) {
    pc::outportb(0x3C5, static_cast<uint8_t>(1u << p));
    pc::copy_to_far(at, planes[p], n);
  }
  pc::outportb(0x3C5, 0x0F);
  begin_planar_writes();
}

}  // namespace

// The bytes the row covers whole go plane by plane in block moves; the odd pixels at its ends in
// write mode 2, where one write sets a pixel in all four planes and the bit mask keeps the
// others from the latches.
void write_planar_pixels(uint32_t offset, uint8_t bit, const uint8_t* pixels, uint32_t count,
                         uint32_t limit) {
  BitMask mask;
  if (count == 0 || offset >= limit) return;
  uint32_t i = 0;
  if (bit != 0x80) {
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(__builtin_ctz(bit)) + 1);
    write_part_byte(mask, offset, bit, pixels, n);
    i = n;
    ++offset;
  }
  while (count - i >= 8 && offset < limit) {
    // One move per 64K segment of the window, as a program's far pointers go.
    const uint32_t n = std::min({(count - i) / 8, limit - offset, 0x10000 - (offset & 0xFFFF), 256u});
    write_whole_bytes(mask, offset, pixels + i, n);
    i += 8 * n;
    offset += n;
  }
  if (i < count && offset < limit) write_part_byte(mask, offset, 0x80, pixels + i, count - i);
}

void write_banked_bytes(uint32_t address, const uint8_t* bytes, uint32_t count, int& bank, int bank_use,
                        uint32_t limit) {
  if (address >= limit) return;
  count = std::min(count, limit - address);
  while (count > 0) {
    const int wanted = static_cast<int>(address >> 16);
    if (wanted != bank) {
      select_bank(static_cast<uint16_t>(wanted), static_cast<BankUse>(bank_use));
      bank = wanted;
    }
    const uint32_t within = address & 0xFFFF;
    const uint32_t n = std::min(count, kBankSize - within);
    pc::copy_to_far(pc::MK_FP(0xA000, static_cast<uint16_t>(within)), bytes, n);
    address += n;
    bytes += n;
    count -= n;
  }
}

}  // namespace gifview

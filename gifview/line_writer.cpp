// SPDX-License-Identifier: MIT
#include "gifview/line_writer.h"

#include <algorithm>
#include <cstring>

#include "gifview/modes.h"
#include "gifview/picture_state.h"
#include "platform/pc.h"

namespace gifview {

namespace {

constexpr uint8_t kPassStart[4] = {0, 4, 2, 1};
constexpr uint8_t kPassStep[4] = {8, 8, 4, 2};
constexpr uint32_t kBankSize = 0x10000;

// A line twice as wide, each pixel repeated.
uint8_t doubled_line[2 * 65536];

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

// Bytes whose eight pixels share a colour, gathered for one block move under the full bit mask:
// nothing of the latches shows through, so they need no read.
struct WholeBytes {
  uint8_t colours[256];
  uint32_t first = 0, count = 0;

  void flush(BitMask& mask) {
    if (count == 0) return;
    mask.set(0xFF);
    // One move per 64K segment of the window, as a program's far pointers go.
    uint32_t done = 0;
    while (done < count) {
      const uint32_t at = first + done;
      const uint32_t n = std::min(count - done, 0x10000 - (at & 0xFFFF));
      pc::copy_to_far(pc::MK_FP(planar_segment(at), static_cast<uint16_t>(at)), colours + done, n);
      done += n;
    }
    count = 0;
  }
  void add(BitMask& mask, uint32_t offset, uint8_t colour) {
    if (count == sizeof colours || (count && first + count != offset)) flush(mask);
    if (count == 0) first = offset;
    colours[count++] = colour;
  }
};

// The colour of eight pixels, or -1 when they differ (only the low four bits count in write mode 2).
int whole_byte_colour(const uint8_t* p) {
  uint64_t eight;
  std::memcpy(&eight, p, 8);
  eight &= 0x0F0F0F0F0F0F0F0Full;
  const uint64_t first = eight & 0x0F;
  return eight == first * 0x0101010101010101ull ? static_cast<int>(first) : -1;
}

}  // namespace

// One write mode 2 write sets a pixel in all four planes; the pixels of one byte that share a
// colour go in one write, the bit mask keeping the others from the latches. Runs of whole bytes of
// one colour each go in one block move.
void write_planar_pixels(uint32_t offset, uint8_t bit, const uint8_t* pixels, uint32_t count,
                         uint32_t limit) {
  BitMask mask;
  WholeBytes whole;
  uint32_t i = 0;
  while (i < count && offset < limit) {
    if (bit == 0x80 && count - i >= 8) {
      const int colour = whole_byte_colour(pixels + i);
      if (colour >= 0) {
        whole.add(mask, offset, static_cast<uint8_t>(colour));
        i += 8;
        ++offset;
        continue;
      }
    }
    whole.flush(mask);
    uint8_t colours[8], masks[8];
    int groups = 0;
    for (; bit && i < count; bit >>= 1, ++i) {
      const uint8_t c = pixels[i] & 0x0F;
      int g = 0;
      while (g < groups && colours[g] != c) ++g;
      if (g == groups) {
        colours[g] = c;
        masks[g] = 0;
        ++groups;
      }
      masks[g] |= bit;
    }
    const uint16_t segment = planar_segment(offset);
    const uint16_t within = static_cast<uint16_t>(offset);
    for (int g = 0; g < groups; ++g) {
      mask.set(masks[g]);
      (void)pc::peekb(segment, within);  // loads the latches
      pc::pokeb(segment, within, colours[g]);
    }
    ++offset;
    bit = 0x80;
  }
  whole.flush(mask);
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

// SPDX-License-Identifier: MIT
#include "disk/intro/lpf_encoder.h"

#include <stdexcept>

#include "formats/byte_order.h"

namespace lpf {
namespace {

constexpr uint32_t kSlotBytes = 65520;

void put16(Bytes& out, uint32_t v) {
  formats::append_le16(out, static_cast<uint16_t>(v));
}

void put32(Bytes& out, uint32_t v) {
  formats::append_le32(out, v);
}

}  // namespace

Bytes write_lpf(const std::vector<Bytes>& records, const FileOptions& o) {
  struct Page {
    uint16_t first = 0, count = 0;
    uint32_t data = 0;
  };
  std::vector<Page> pages;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const uint32_t size = static_cast<uint32_t>(records[i].size());
    if (size > 0xFFFF) throw std::runtime_error("record larger than 65535 bytes");
    const bool fits = !pages.empty() && pages.back().count < o.max_records_per_page &&
                      8 + 2u * (pages.back().count + 1) + pages.back().data + size <= kSlotBytes;
    if (!fits) pages.push_back(Page{static_cast<uint16_t>(i), 0, 0});
    ++pages.back().count;
    pages.back().data += size;
  }
  if (pages.size() > 256) throw std::runtime_error("more than 256 pages");

  Bytes out;
  out.insert(out.end(), {'L', 'P', 'F', ' '});
  put16(out, 256);
  put16(out, static_cast<uint32_t>(pages.size()));
  put32(out, static_cast<uint32_t>(records.size()));
  put16(out, static_cast<uint32_t>(o.max_records_per_page));
  put16(out, 1280);
  out.insert(out.end(), {'A', 'N', 'I', 'M'});
  put16(out, kWidth);
  put16(out, kHeight);
  out.push_back(0);  // variant
  out.push_back(o.version);
  out.push_back(o.has_last_delta ? 1 : 0);
  out.push_back(o.last_delta_valid ? 1 : 0);
  out.push_back(0);  // pixel type
  out.push_back(1);  // compression: skip/run/dump codes
  out.push_back(0);  // other records per frame
  out.push_back(1);  // bitmap type
  out.resize(64, 0);
  put32(out, o.counts_in_cycle_area ? 0 : static_cast<uint32_t>(records.size()));
  put16(out, o.frames_per_second);
  out.resize(128, 0);

  if (o.counts_in_cycle_area) {
    put32(out, static_cast<uint32_t>(records.size()));
    put16(out, o.frames_per_second);
  } else {
    for (std::size_t i = 0; i < 16 && i < o.cycles.size(); ++i) {
      put16(out, 0);
      put16(out, o.cycles[i].rate);
      put16(out, o.cycles[i].flags);
      out.push_back(o.cycles[i].low);
      out.push_back(o.cycles[i].high);
    }
  }
  out.resize(256, 0);
  for (const Rgb& c : o.palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
  for (const Page& p : pages) {
    put16(out, p.first);
    put16(out, p.count);
    put16(out, p.data);
  }
  out.resize(kFirstPageAt, 0);
  for (std::size_t n = 0; n < pages.size(); ++n) {
    out.resize(kFirstPageAt + n * kLargePage, 0);
    const Page& p = pages[n];
    put16(out, p.first);
    put16(out, p.count);
    put32(out, p.data);
    for (int i = 0; i < p.count; ++i) put16(out, static_cast<uint32_t>(records[p.first + i].size()));
    for (int i = 0; i < p.count; ++i) {
      const Bytes& r = records[p.first + i];
      out.insert(out.end(), r.begin(), r.end());
    }
  }
  return out;
}

Bytes encode_animation(const std::vector<Frame>& frames, const FileOptions& options,
                       formats::CodeCounts* counts) {
  std::vector<Bytes> records;
  static const char kNote[] = "Byte Herald 05";
  records.push_back(
      formats::make_record(formats::whole_frame_body(frames[0]), Bytes(kNote, kNote + sizeof kNote - 1)));
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] == frames[i - 1]) {
      records.emplace_back();  // an empty record leaves the frame as it is
    } else {
      records.push_back(
          formats::make_record(formats::delta_body(formats::encode_delta(frames[i - 1], frames[i], counts))));
    }
  }
  if (options.has_last_delta) {
    records.push_back(formats::make_record(
        formats::delta_body(formats::encode_delta(frames.back(), frames.front(), counts))));
  }
  return write_lpf(records, options);
}

}  // namespace lpf

// SPDX-License-Identifier: MIT
// The LPF file's head and its large pages. Loading runs in the foreground; locating a record runs
// inside the timer routine and only reads the slot table (it writes the released slot alone).
#include "programs/animplay/anim_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/byte_order.h"
#include "formats/lpf_codes.h"
#include "platform/dos/dos_api.h"
#include "programs/animplay/display.h"
#include "programs/animplay/play_timer.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/reports.h"

namespace animplay {

namespace {

// A DOS read or seek that the critical-error handler did not fail.
bool read_exactly(uint16_t handle, void* buffer, uint16_t count) {
  uint16_t done = 0;
  const uint16_t error = pc::dos_read(handle, buffer, count, done);
  const bool kept = take_critical_error() != 0;
  return error == 0 && !kept && done == count;
}

bool seek_to(uint16_t handle, uint32_t offset) {
  uint32_t position = 0;
  const uint16_t error = pc::dos_seek(handle, static_cast<int32_t>(offset), pc::kSeekSet, position);
  const bool kept = take_critical_error() != 0;
  return error == 0 && !kept;
}

void set_frame_error(const char* code) {
  Playback& playback = player().playback;
  std::snprintf(playback.error.code, sizeof playback.error.code, "%s", code);
  playback.frame_error = true;
}

// The wrap rule of the prefetch record.
uint16_t wrapped_prefetch(uint32_t r) {
  OpenAnimation& anim = player().anim;
  int32_t last = static_cast<int32_t>(anim.record_count) - 1;
  if (anim.has_last_delta && !anim.last_delta_valid) --last;
  if (static_cast<int32_t>(r) > last) return (anim.has_last_delta && anim.last_delta_valid) ? 1 : 0;
  return static_cast<uint16_t>(r);
}

uint16_t page_end_record(int p) {
  OpenAnimation& anim = player().anim;
  return static_cast<uint16_t>(anim.page_table[p].first_record + anim.page_table[p].record_count);
}

// Makes page a (in the player's slot) current: its descriptor and record-size table.
bool make_page_current(int a) {
  OpenAnimation& anim = player().anim;
  PageCache& cache = player().cache;
  CurrentPage& page = player().page;
  const int slot = cache.player_slot;
  if (cache.slot_page[slot] != a) {
    char code[8];
    std::snprintf(code, sizeof code, "buf%02d", slot % 100);
    set_frame_error(code);
    return false;
  }
  const PageDescriptor& d = anim.page_table[a];
  page.segment = cache.slot_segment[slot];
  page.first_record = d.first_record;
  page.record_count = d.record_count;
  page.data_bytes = d.data_bytes;
  page.first_record_offset = static_cast<uint16_t>(kPageHeadSize + 2 * d.record_count);
  const uint8_t* slot_bytes = pc::MK_FP(page.segment, 0).host(kPageSlotSize);
  uint32_t total = 0;
  for (int i = 0; i < d.record_count; ++i) {
    page.sizes[i] = formats::read_le16(slot_bytes + kPageHeadSize + 2 * i);
    total += page.sizes[i];
  }
  // The records must lie within the bytes loaded for the page.
  if (total > d.data_bytes) {
    set_frame_error("LPB");
    return false;
  }
  page.index = static_cast<int16_t>(a);
  return true;
}

}  // namespace

uint16_t convert_cycle_rate(uint16_t rate) {
  const uint32_t steps = std::min<uint32_t>((static_cast<uint32_t>(rate) * 70 + 9) / 18 / 256, 64);
  return static_cast<uint16_t>(steps * 256);
}

void take_cycle_table(AnimHeader& header, CycleRange* ranges) {
  if (header.frame_count == 0) {
    uint8_t raw[8];
    std::memcpy(raw, ranges, sizeof raw);
    std::memcpy(&header.frame_count, raw, 4);
    std::memcpy(&header.frames_per_second, raw + 4, 2);
    std::memset(static_cast<void*>(ranges), 0, sizeof(CycleRange) * kCycleRanges);
  } else if (header.version != 0) {
    for (int i = 0; i < kCycleRanges; ++i) ranges[i].rate = convert_cycle_rate(ranges[i].rate);
  }
}

HeadCheck check_anim_head(const AnimHeader& h, const PageDescriptor* table) {
  const bool header_ok = std::memcmp(h.identifier, "LPF ", 4) == 0 && h.max_pages == 256 &&
                         (h.record_count >> 16) == 0 && h.max_records_per_page <= 256 &&
                         h.page_table_offset == 1280 && std::memcmp(h.content_type, "ANIM", 4) == 0 &&
                         h.width == 320 && h.height == 200 && h.pixel_type == 0 && h.compression_type <= 1 &&
                         h.other_records_per_frame == 0 && h.bitmap_type == 1;
  if (!header_ok) return HeadCheck::invalid;
  // Only 256 entries exist: a larger page count would read past the table.
  if (h.page_count > kMaxPages) return HeadCheck::invalid;
  for (int i = 0; i < h.page_count; ++i) {
    const PageDescriptor& d = table[i];
    if (d.record_count > 256 || d.data_bytes > kPageSlotSize) return HeadCheck::invalid;
    if (kPageHeadSize + 2u * d.record_count + d.data_bytes > kPageSlotSize) return HeadCheck::invalid;
  }
  return HeadCheck::ok;
}

bool open_animation(const PlayItem& item) {
  OpenAnimation& anim = player().anim;
  CurrentPage& page = player().page;
  PlayTimer& timer = player().timer;
  auto& palette = player().palette;
  auto& cycle_ranges = player().cycle_ranges;
  char name[16];
  std::snprintf(name, sizeof name, "%s.%s", item.name(), item.extension());
  uint16_t handle = 0;
  const uint16_t error = pc::dos_open(name, pc::kOpenReadWrite, handle);
  take_critical_error();
  if (error != 0) return false;
  anim.handle = handle;
  anim.open = true;

  uint8_t head[256];
  if (!seek_to(handle, 0) || !read_exactly(handle, head, sizeof head)) {
    file_error_report("Disk error while reading file");
  }
  std::memcpy(&anim.header, head, sizeof anim.header);
  std::memcpy(static_cast<void*>(cycle_ranges), head + kCycleTableOffset, sizeof cycle_ranges);
  take_cycle_table(anim.header, cycle_ranges);

  if (!seek_to(handle, kPaletteOffset) || !read_exactly(handle, palette, kPaletteBytes) ||
      !read_exactly(handle, static_cast<void*>(anim.page_table), sizeof anim.page_table)) {
    file_error_report("Disk error while reading file");
  }
  timer.palette_sent = false;

  if (check_anim_head(anim.header, anim.page_table) != HeadCheck::ok) {
    close_animation();
    file_error_report("Invalid anim file");
  }
  anim.page_count = anim.header.page_count;
  anim.record_count = static_cast<uint16_t>(anim.header.record_count);
  anim.has_last_delta = anim.header.has_last_delta;
  anim.last_delta_valid = anim.header.last_delta_valid;
  anim.frames_to_play = static_cast<uint16_t>((anim.header.frame_count & 0xFFFF) - anim.has_last_delta);
  anim.frames_per_second = anim.header.frames_per_second;
  set_frame_rate(anim.frames_per_second);
  page.index = -1;
  return true;
}

void close_animation() {
  OpenAnimation& anim = player().anim;
  if (anim.open) {
    pc::dos_close(anim.handle);
    take_critical_error();
    anim.open = false;
  }
}

void reset_cache() {
  OpenAnimation& anim = player().anim;
  PageCache& cache = player().cache;
  for (int i = 0; i < kMaxSlots; ++i) cache.slot_page[i] = -1;
  cache.slots_used = std::max(1, std::min<int>(cache.slots_allocated, anim.page_count));
  cache.loader_cursor = 0;
  cache.player_slot = 0;
  cache.released_slot = -1;
  cache.prefetch_record = 0;
}

int page_of_record(uint16_t r) {
  OpenAnimation& anim = player().anim;
  for (int i = 0; i < anim.page_count; ++i) {
    const PageDescriptor& d = anim.page_table[i];
    if (d.first_record <= r && r < d.first_record + d.record_count) return i;
  }
  return -1;
}

bool find_slot(int page_index, int* cursor, int& found) {
  PageCache& cache = player().cache;
  const int n = std::max(1, cache.slots_used);
  const int start = cursor != nullptr ? *cursor % n : 0;
  for (int k = 0; k < n; ++k) {
    const int s = (start + k) % n;
    if (cache.slot_page[s] == page_index) {
      found = s;
      if (cursor != nullptr) *cursor = s;
      return true;
    }
  }
  return false;
}

void load_next_page() {
  OpenAnimation& anim = player().anim;
  PageCache& cache = player().cache;
  int slot = -1;
  const bool free_found = find_slot(-1, &cache.loader_cursor, slot);
  if (!free_found && cache.released_slot < 0) return;

  int p = page_of_record(cache.prefetch_record);
  if (p < 0) internal_error("LP6");
  int count = 0;
  for (;;) {
    int holding = 0;
    if (!find_slot(p, nullptr, holding)) break;
    cache.prefetch_record = wrapped_prefetch(page_end_record(p));
    p = page_of_record(cache.prefetch_record);
    if (p < 0) internal_error("LP6");
    if (++count > anim.page_count) return;
  }
  if (!free_found) {
    pc::disable();
    slot = cache.released_slot;
    cache.released_slot = -1;
    pc::enable();
    cache.slot_page[slot] = -1;
    cache.loader_cursor = slot;
  }
  if (p > 256) internal_error("LP1");
  const PageDescriptor& d = anim.page_table[p];
  const uint16_t bytes = static_cast<uint16_t>(kPageHeadSize + 2 * d.record_count + d.data_bytes);
  if (!seek_to(anim.handle, kFirstPageOffset + static_cast<uint32_t>(p) * kLargePageSize))
    internal_error("LP2");
  uint16_t done = 0;
  const uint16_t error = pc::dos_read(anim.handle, pc::MK_FP(cache.slot_segment[slot], 0), bytes, done);
  if (take_critical_error() != 0 || error != 0 || done != bytes) internal_error("LP2");
  cache.prefetch_record = wrapped_prefetch(page_end_record(p));
  cache.slot_page[slot] = static_cast<int16_t>(p);
}

uint16_t record_of_frame(uint16_t frame) {
  OpenAnimation& anim = player().anim;
  if (frame >= 1) return static_cast<uint16_t>(frame - 1);
  return anim.has_last_delta ? static_cast<uint16_t>(anim.record_count - 1) : 0;
}

bool locate_record(uint16_t frame, bool& last_of_page) {
  OpenAnimation& anim = player().anim;
  CurrentPage& page = player().page;
  LocatedRecord& record = player().record;
  Playback& playback = player().playback;
  const uint16_t r = record_of_frame(frame);
  if (page.index < 0 || r < page.first_record || r >= page.first_record + page.record_count) {
    if (r >= anim.record_count) {
      set_frame_error("LP7");
      return false;
    }
    const int a = page_of_record(r);
    if (a < 0) {
      set_frame_error("LP6");
      return false;
    }
    if (!make_page_current(a)) return false;
  }
  const int index = r - page.first_record;
  uint32_t offset = page.first_record_offset;
  for (int i = 0; i < index; ++i) offset += page.sizes[i];
  record.offset = static_cast<uint16_t>(offset);
  record.size = page.sizes[index];
  record.header_size = 0;
  if (record.size != 0) {
    const uint8_t* bytes = pc::MK_FP(page.segment, 0).host(kPageSlotSize);
    uint8_t head[4] = {};
    std::memcpy(head, bytes + offset, std::min<uint32_t>(4, record.size));
    if (head[0] != formats::kRecordIdentifier) {
      FrameError& e = playback.error;
      e.code[0] = 0;
      e.frame = frame;
      e.identifier = head[0];
      e.record_size = record.size;
      e.record_offset = record.offset;
      e.header_size = formats::record_header_size(head);
      e.body_offset = static_cast<uint16_t>(record.offset + e.header_size);
      e.body_size = static_cast<uint16_t>(record.size - e.header_size);
      uint8_t words[6] = {};
      std::memcpy(words, bytes + offset, std::min<uint32_t>(6, record.size));
      for (int i = 0; i < 3; ++i) e.words[i] = formats::read_le16(words + 2 * i);
      playback.frame_error = true;
      return false;
    }
    record.header_size = formats::record_header_size(head);
    // A header longer than its record would put the body outside it.
    if (record.header_size > record.size) {
      set_frame_error("LPB");
      return false;
    }
  }
  record.body_offset = static_cast<uint16_t>(record.offset + record.header_size);
  record.body_size = static_cast<uint16_t>(record.size - record.header_size);
  last_of_page = page.first_record + page.record_count - 1 == r;
  return true;
}

void forget_current_page() {
  CurrentPage& page = player().page;
  page.index = -1;
}

bool allocate_page_slots() {
  PageCache& cache = player().cache;
  cache.slots_allocated = 0;
  for (int i = 0; i < kMaxSlots; ++i) {
    uint16_t segment = 0, largest = 0;
    if (pc::dos_allocate(kPageSlotSize / 16, segment, largest) != 0) break;
    cache.slot_segment[cache.slots_allocated++] = segment;
  }
  return cache.slots_allocated >= 2;
}

bool free_last_slot() {
  PageCache& cache = player().cache;
  if (cache.slots_allocated <= 2) return false;
  pc::dos_free(cache.slot_segment[--cache.slots_allocated]);
  cache.slot_segment[cache.slots_allocated] = 0;
  return true;
}

void reallocate_last_slot() {
  PageCache& cache = player().cache;
  if (cache.slots_allocated >= kMaxSlots) return;
  uint16_t segment = 0, largest = 0;
  if (pc::dos_allocate(kPageSlotSize / 16, segment, largest) == 0) {
    cache.slot_segment[cache.slots_allocated++] = segment;
  }
}

}  // namespace animplay

// SPDX-License-Identifier: MIT
// The open LPF animation: its checked head, the page cache of large pages in DOS memory blocks,
// and finding the record of a frame inside its page.
#pragma once

#include <cstdint>

#include "programs/animplay/records.h"

namespace animplay {

inline constexpr int kMaxSlots = 10;

// The page slots: allocated once at program start, shared by every animation item.
struct PageCache {
  int slots_allocated = 0;
  uint16_t slot_segment[kMaxSlots] = {};
  volatile int16_t slot_page[kMaxSlots] = {};  // the page a slot holds, -1 when free
  int slots_used = 1;
  int loader_cursor = 0;
  int player_slot = 0;
  volatile int16_t released_slot = -1;  // written by the timer routine, taken by the loader
  uint16_t prefetch_record = 0;         // the first record the loader has not brought in
};

// The page whose records the player is reading now.
struct CurrentPage {
  int16_t index = -1;  // -1: none
  uint16_t first_record = 0, record_count = 0, data_bytes = 0;
  uint16_t first_record_offset = 0;  // 8 + 2 x record count
  uint16_t sizes[kMaxRecordsPerPage] = {};
  uint16_t segment = 0;
};

// The record last located, as offsets into its slot.
struct LocatedRecord {
  uint16_t offset = 0, size = 0;
  uint16_t header_size = 0, body_offset = 0, body_size = 0;
};

struct OpenAnimation {
  uint16_t handle = 0;
  bool open = false;
  AnimHeader header{};
  uint16_t page_count = 0, record_count = 0, frames_to_play = 0;
  uint8_t has_last_delta = 0, last_delta_valid = 0;
  uint16_t frames_per_second = 0;
  PageDescriptor page_table[kMaxPages] = {};
};

// What was wrong with the head of a file, or nothing.
enum class HeadCheck : uint8_t { ok, invalid };
HeadCheck check_anim_head(const AnimHeader& header, const PageDescriptor* page_table);
// A stored cycle rate as files of a later version give it, turned into steps per cycling tick.
uint16_t convert_cycle_rate(uint16_t rate);
// The cycle table of the header area: the frame count and rate of files that keep them there, and
// the rate conversion of later versions.
void take_cycle_table(AnimHeader& header, CycleRange* ranges);

// Opens item's name.extension in the current directory. False when it cannot be opened; every other
// failure ends the program with a report.
bool open_animation(const PlayItem& item);
void close_animation();

void reset_cache();
void load_next_page();
// The page whose records include r, or -1.
int page_of_record(uint16_t r);
// A slot holding `page_index` (-1: a free slot), searched from *cursor (moved to it) or from 0.
bool find_slot(int page_index, int* cursor, int& found);
// Record index of a frame: frame f >= 1 uses record f - 1, frame 0 the last delta (or record 0).
uint16_t record_of_frame(uint16_t frame);
// Makes the frame's record page current and locates it. False after an inconsistency, which is
// kept in frame_error for the foreground to report. `last_of_page` tells whether r ends its page.
bool locate_record(uint16_t frame, bool& last_of_page);
void forget_current_page();

// The page slots of the program, from DOS: up to 10 blocks of 65520 bytes. False when fewer than 2.
bool allocate_page_slots();
// The last slot lent to a still-picture reader (only when more than two exist; false otherwise) and
// taken back afterwards (one slot less from then on when it cannot be).
bool free_last_slot();
void reallocate_last_slot();

}  // namespace animplay

// SPDX-License-Identifier: MIT
#include "programs/animplay/still_item.h"

#include <algorithm>
#include <string>

#include "platform/dos/dos_api.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/display.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/reports.h"
#include "programs/animplay/stills/iff_reader.h"
#include "programs/animplay/stills/ilbm.h"
#include "programs/animplay/stills/pcx_reader.h"

namespace animplay {

namespace {

void close_picture_file() {
  uint16_t& picture_handle = player().picture_handle;
  if (picture_handle != 0) pc::dos_close(picture_handle);
  picture_handle = 0;
}

// Ends the program with a file error report, the file closed first.
[[noreturn]] void picture_failure(const char* message) {
  close_picture_file();
  file_error_report(message);
}

}  // namespace

int fill_around_small_picture(PictureInfo& info, uint16_t width, uint16_t height) {
  if (width < kScreenWidth || height < kScreenHeight) {
    const ScreenBitmap& b = *info.destination;
    for (int r = 0; r < b.height; ++r) {
      uint8_t* row = b.row(r).host(b.bytes_per_row);
      std::fill(row, row + b.bytes_per_row, info.fill_colour);
    }
  }
  return 0;
}

void read_picture_item(const PlayItem& item) {
  auto& palette = player().palette;
  auto& cycle_ranges = player().cycle_ranges;
  ScreenBitmap& offscreen_bitmap = player().offscreen_bitmap;
  uint16_t& picture_handle = player().picture_handle;
  const std::string file = std::string(item.name()) + "." + item.extension();
  take_critical_error();
  if (pc::dos_open(file, pc::kOpenRead, picture_handle) != pc::kDosOk || take_critical_error() != 0) {
    picture_handle = 0;
    file_error_report("Can't find file");
  }
  CycleRange ranges[kCycleRanges] = {};
  PictureInfo info;
  info.destination = &offscreen_bitmap;
  info.cycle_ranges = ranges;
  info.cycle_range_room = kCycleRanges;
  info.page_settings = nullptr;
  info.fill_colour = 15;
  // The readers' buffers come from the last page slot while the picture is read.
  const bool slot_lent = free_last_slot();
  const bool pcx = item.type == kPcxType;
  int32_t status = 0;
  bool failed = false;
  if (pcx) {
    failed = read_pcx(picture_handle, info, palette, fill_around_small_picture) != pcx_ok;
  } else {
    status = read_picture(picture_handle, info, palette, fill_around_small_picture);
    failed = status != iff_done;
  }
  if (take_critical_error() != 0) picture_failure("Disk error while reading file");
  if (slot_lent) reallocate_last_slot();
  if (failed) picture_failure(pcx ? "" : iff_message(status));
  // Low and high are bytes: no range reaches past the last palette entry.
  std::copy(ranges, ranges + kCycleRanges, cycle_ranges);
}

void present_picture(const PlayItem& item) {
  auto& palette = player().palette;
  ScreenBitmap& offscreen_bitmap = player().offscreen_bitmap;
  if (item.flags & kBlackFirstFlag) send_black_palette();
  pc::movedata(offscreen_bitmap.segments[0].segment(), offscreen_bitmap.segments[0].offset(), kScreenSegment,
               0, kFrameBytes);
  send_palette(palette);
  // An animation played before may have left its cycling on without a timer to step it: this
  // picture's own cycling starts afresh.
  stop_cycling();
  if (cycling_wanted(item)) start_cycling(true);
}

void show_picture_item(PlayItem& item) {
  PlayList& play_list = player().play_list;
  KeyState& keys = player().keys;
  read_picture_item(item);
  present_picture(item);
  do {
    set_display_time(item.time);
    while (wait_key(false) == 0) {
    }
  } while (keys.jump && play_list.current == &item);
  close_picture_file();
  stop_cycling();
}

}  // namespace animplay

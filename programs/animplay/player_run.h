// SPDX-License-Identifier: MIT
// The record of one run of the player: everything the player changes while it runs, made afresh
// at its entry (program_entry) and gone when it ends. Procedures, and the timer and critical-error
// routines the player installs, reach it through player().
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/display.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/play_timer.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/records.h"
#include "programs/animplay/stills/iff_reader.h"
#include "programs/animplay/stills/read_buffer.h"
#include "programs/run_record.h"

namespace animplay {

struct PlayerRun {
  // The play list and its settings (entry, play list, scripts).
  PlayList play_list;
  GlobalSettings settings;
  FileSettings file_settings;
  std::string start_directory;  // put back at every end
  int nesting = 0;              // scripts being read, one inside the other
  int errors_so_far = 0;        // errors reported of the scripts

  // The animation file and its page cache.
  OpenAnimation anim;
  PageCache cache;
  CurrentPage page;
  LocatedRecord record;

  // Playback, timing and keys.
  Playback playback;
  DisplayTime display_time;
  KeyState keys;
  PlayTimer timer;
  uint8_t frame_copy[kFrameBytes];  // the frame, when display memory cannot be handed out

  // The display, the palette of the animation or picture on show (blue, green, red, unused), the
  // 16 ranges the file or picture gives (cycling copies them when it starts), and the cycling.
  DisplayState display;
  uint8_t palette[kPaletteBytes] = {};
  CycleRange cycle_ranges[kCycleRanges] = {};
  CycleState cycle;
  ScreenBitmap screen_bitmap;     // display memory at A000h
  ScreenBitmap offscreen_bitmap;  // the first page slot

  // Still pictures: the read buffer, the status of the last read_picture (for the report of a
  // failed picture), and the picture's file, open while it is on show as the item's file.
  ReadBuffer read_buffer;
  int32_t last_picture_status = iff_ok;
  uint16_t picture_handle = 0;

  // The Ctrl-Break and critical-error vectors the player found, and the code its critical-error
  // routine kept for the call that failed.
  volatile uint8_t kept_critical_error = 0;
  pc::InterruptHandler saved_break = nullptr;
  pc::InterruptHandler saved_critical = nullptr;
  bool handlers_installed = false;
};

// Held by the player's entry (and by a test that calls the player's procedures) for one run.
using PlayerRunRecord = programs::RunRecord<PlayerRun>;

// The record of the player's run under way.
inline PlayerRun& player() {
  return PlayerRunRecord::current();
}

}  // namespace animplay

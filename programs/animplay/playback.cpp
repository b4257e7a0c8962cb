// SPDX-License-Identifier: MIT
// Playing an animation: frames from the timer routine, pages and keys in the foreground.
#include "programs/animplay/playback.h"

#include <cstring>

#include "formats/lpf_codes.h"
#include "platform/pc.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/display.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/play_timer.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/reports.h"

namespace animplay {

namespace {

// The frame as display memory, or a copy of it when the adapter cannot hand it out.
void apply_to_screen(const uint8_t* body, uint16_t body_size) {
  Playback& playback = player().playback;
  const pc::FarPtr screen = pc::MK_FP(kScreenSegment, 0);
  formats::ApplyResult result;
  if (uint8_t* frame = pc::video_block(screen, kFrameBytes); frame != nullptr) {
    result = formats::apply_body(body, body_size, frame);
    pc::video_block_written();
  } else {
    uint8_t* const copy = player().frame_copy;
    pc::copy_from_far(copy, screen, kFrameBytes);
    result = formats::apply_body(body, body_size, copy);
    pc::copy_to_far(screen, copy, kFrameBytes);
  }
  if (result == formats::ApplyResult::unsupported_type) {
    playback.unsupported_type = true;
  } else if (const char* code = formats::internal_code_of(result); code != nullptr) {
    std::strcpy(playback.error.code, code);
    playback.frame_error = true;
  }
}

bool keystroke_waiting() {
  pc::Registers r;
  r.ax = 0x0100;
  pc::int86(0x16, r);
  return !r.zero();
}

int read_keystroke() {
  pc::Registers r;
  r.ax = 0x0000;
  pc::int86(0x16, r);
  return r.al() != 0 ? r.al() : pc::extended_key_word(r.ah());
}

// Presses of a button since the last query (mouse function 5).
bool button_pressed(uint16_t button) {
  pc::Registers r;
  r.ax = 0x0005;
  r.bx = button;
  pc::int86(0x33, r);
  return r.bx != 0;
}

struct Buttons {
  bool left = false, right = false;
  bool any() const { return left || right; }
};

Buttons read_buttons() {
  Buttons b;
  b.left = button_pressed(0);
  b.right = button_pressed(1);
  return b;
}

bool current_is_picture() {
  PlayList& play_list = player().play_list;
  const PlayItem* item = play_list.current;
  return item != &play_list.head && item_kind(item->type) == ItemKind::still_picture;
}

}  // namespace

uint16_t bios_tick_low() {
  pc::Registers r;
  r.ax = 0x0000;
  pc::int86(0x1A, r);
  return r.dx;
}

void reset_mouse() {
  KeyState& keys = player().keys;
  pc::Registers r;
  r.ax = 0x0000;
  pc::int86(0x33, r);
  keys.mouse_present = r.ax != 0;
}

void show_next_frame() {
  OpenAnimation& anim = player().anim;
  PageCache& cache = player().cache;
  CurrentPage& page = player().page;
  LocatedRecord& record = player().record;
  Playback& playback = player().playback;
  PlayTimer& timer = player().timer;
  auto& palette = player().palette;
  if (playback.loops_left == 0) return;
  int slot = 0;
  // A frame whose record no page holds goes on to Locate record, which reports it; waiting for its
  // page would wait for ever.
  if (playback.frame_page >= 0 && !find_slot(playback.frame_page, &cache.player_slot, slot)) return;
  const bool black_first = playback.item != nullptr && (playback.item->flags & kBlackFirstFlag) != 0;
  if (!timer.palette_sent && black_first) send_black_palette();
  bool last_of_page = false;
  if (!locate_record(playback.frame, last_of_page)) return;
  const uint8_t* slot_bytes = pc::MK_FP(page.segment, 0).host(kPageSlotSize);
  apply_to_screen(slot_bytes + record.body_offset, record.body_size);
  if (playback.unsupported_type || playback.frame_error) return;
  if (!timer.palette_sent) {
    // The palette reaches the DAC in a retrace, after that retrace's picture has begun: the frame
    // is seen in its colours from the next one. The next frame is due a whole period after that,
    // whatever retrace the wait took.
    const int16_t countdown = timer.frame_countdown;
    send_palette(palette);
    timer.palette_sent = true;
    timer.frame_countdown = static_cast<int16_t>(countdown + timer.retrace_units);
  }
  uint16_t frame = playback.frame;
  if (frame == 0) frame = 1;
  ++frame;
  if (frame > anim.frames_to_play) {
    frame = (anim.has_last_delta && anim.last_delta_valid) ? 0 : 1;
    if (playback.loops_left > 0) playback.loops_left = static_cast<int16_t>(playback.loops_left - 1);
  }
  playback.frame = frame;
  const int next_page = page_of_record(record_of_frame(frame));
  playback.frame_page = static_cast<int16_t>(next_page);
  if (next_page != page.index) cache.released_slot = static_cast<int16_t>(cache.player_slot);
}

void play_animation(PlayItem& item) {
  PlayList& play_list = player().play_list;
  Playback& playback = player().playback;
  KeyState& keys = player().keys;
  if (!open_animation(item)) file_error_report("Can't find file");
  if (item.rate != 0) set_frame_rate(item.rate);
  playback.item = &item;
  do {
    set_display_time(item.time);
    play_once(item.loops);
  } while (keys.jump && play_list.current == &item);
  close_animation();
}

void play_once(int16_t loops) {
  PageCache& cache = player().cache;
  Playback& playback = player().playback;
  playback.loops_left = loops;
  playback.unsupported_type = false;
  playback.frame_error = false;
  reset_cache();
  playback.frame = 1;
  const int first_page = page_of_record(0);
  if (first_page < 0) internal_error("LP6");
  playback.frame_page = static_cast<int16_t>(first_page);
  cache.released_slot = -1;
  load_first_pages();
  start_timer();
  while (playback.loops_left != 0) {
    if (playback.unsupported_type) file_error_report("Unrecognized delta type in file");
    if (playback.frame_error) {
      if (playback.error.code[0] == 0) bad_record_report();
      internal_error(playback.error.code);
    }
    load_next_page();
    if (wait_key(false) != 0) break;
  }
  stop_timer();
  forget_current_page();
}

void load_first_pages() {
  PageCache& cache = player().cache;
  Playback& playback = player().playback;
  const bool preload = playback.item != nullptr && (playback.item->flags & kPreloadFlag) != 0;
  const int loads = preload ? cache.slots_used : 1;
  for (int i = 0; i < loads; ++i) load_next_page();
}

void set_display_time(uint16_t seconds) {
  DisplayTime& display_time = player().display_time;
  display_time.time_limit_on = seconds > 0;
  display_time.start_tick = bios_tick_low();
  display_time.end_tick =
      static_cast<uint16_t>(display_time.start_tick + static_cast<uint32_t>(seconds) * 100 * 9 / 50);
}

bool display_time_run_out() {
  DisplayTime& display_time = player().display_time;
  if (!display_time.time_limit_on) return false;
  const uint16_t now = bios_tick_low();
  const uint16_t start = display_time.start_tick, end = display_time.end_tick;
  const bool run_out = end >= start ? (now >= end || now < start) : (end <= now && now < start);
  if (run_out && now != end) display_time.end_tick = now;
  return run_out;
}

int wait_key(bool wait) {
  PlayList& play_list = player().play_list;
  KeyState& keys = player().keys;
  keys.jump = false;
  const bool expired = !wait && display_time_run_out();
  bool paused = wait;
  for (;;) {
    int k = 0;
    Buttons buttons;
    bool buttons_read = false;
    if (paused) {
      for (;;) {
        if (keys.mouse_present) {
          buttons = read_buttons();
          buttons_read = true;
          if (buttons.any()) break;
        }
        if (keystroke_waiting()) break;
      }
    }
    if (!buttons.any() && keystroke_waiting()) {
      k = read_keystroke();
    } else if (keys.mouse_present) {
      if (!buttons_read) buttons = read_buttons();
      k = buttons.left ? kLeftKey : buttons.right ? kRightKey : 0;
    }

    switch (k) {
      case 0:
        return expired ? kTimeRunOut : 0;
      case kEscKey:
        keys.quit = true;
        return kEscKey;
      case kSpaceKey:
        if (!paused) {
          stop_timer();
          paused = true;
          continue;
        }
        if (!current_is_picture()) {
          if (!wait) start_timer();
          return 0;
        }
        break;
      case kHomeKey:
        keys.jump = true;
        return k;
      case kUpKey:
      case kLeftKey:
        play_list.current = previous_item(play_list.current);
        keys.jump = true;
        return k;
      case kCtrlHomeKey:
        play_list.current = first_item();
        keys.jump = true;
        return k;
      default:
        break;
    }
    play_list.current = next_item(play_list.current);
    keys.jump = true;
    return k;
  }
}

}  // namespace animplay

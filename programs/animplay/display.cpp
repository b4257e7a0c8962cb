// SPDX-License-Identifier: MIT
#include "programs/animplay/display.h"

#include <cstring>

#include "platform/pc.h"
#include "programs/animplay/play_timer.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/reports.h"

namespace animplay {

namespace {

constexpr uint16_t kBiosSegment = 0x0040;
constexpr uint16_t kEquipmentOffset = 0x0010;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

uint8_t colour_equipment(uint8_t equipment) {
  return static_cast<uint8_t>((equipment & ~0x30) | 0x20);
}

void wait_for_retrace() {
  while ((pc::inportb(kInputStatus) & kRetraceBit) == 0) {
  }
}

void cycling_timer_routine(pc::Registers& regs) {
  CycleState& cycle = player().cycle;
  pc::disable();
  cycling_step();
  cycle.previous_vector(regs);
}

void set_up_bitmap(ScreenBitmap& b, uint16_t segment) {
  b = ScreenBitmap{};
  for (int r = 0; r < kScreenHeight; ++r) b.row_offset[r] = static_cast<uint16_t>(r * kScreenWidth);
  for (pc::FarPtr& s : b.segments) s = pc::MK_FP(segment, 0);
}

}  // namespace

bool display_code_supported(uint8_t al, uint8_t bl) {
  if (al != 0x1A) return false;
  return bl == 0x0B || bl == 0x0C || bl == 0x07 || bl == 0x08;
}

void check_adapter() {
  const uint8_t equipment = pc::peekb(kBiosSegment, kEquipmentOffset);
  pc::pokeb(kBiosSegment, kEquipmentOffset, colour_equipment(equipment));
  pc::Registers r;
  r.ax = 0x1A00;
  pc::int86(0x10, r);
  pc::pokeb(kBiosSegment, kEquipmentOffset, equipment);
  if (!display_code_supported(r.al(), r.bl()))
    plain_message("Anim player requires VGA or MCGA color graphics");
}

void save_display_state() {
  DisplayState& display = player().display;
  pc::Registers r;
  r.ax = 0x0F00;
  pc::int86(0x10, r);
  display.saved_mode = r.al();
  display.saved_equipment = pc::peekb(kBiosSegment, kEquipmentOffset);
  display.saved = true;
}

void enter_graphics() {
  DisplayState& display = player().display;
  pc::pokeb(kBiosSegment, kEquipmentOffset, colour_equipment(pc::peekb(kBiosSegment, kEquipmentOffset)));
  pc::Registers r;
  r.ax = 0x0013;
  pc::int86(0x10, r);
  display.in_graphics = true;
}

void leave_graphics() {
  DisplayState& display = player().display;
  if (!display.saved) return;
  pc::pokeb(kBiosSegment, kEquipmentOffset, display.saved_equipment);
  pc::Registers r;
  r.ax = display.saved_mode;
  pc::int86(0x10, r);
  display.in_graphics = false;
}

void set_up_bitmaps(uint16_t offscreen_segment) {
  ScreenBitmap& screen_bitmap = player().screen_bitmap;
  ScreenBitmap& offscreen_bitmap = player().offscreen_bitmap;
  set_up_bitmap(screen_bitmap, kScreenSegment);
  set_up_bitmap(offscreen_bitmap, offscreen_segment);
}

void send_palette(const uint8_t* entries) {
  pc::disable();
  wait_for_retrace();
  pc::outportb(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    pc::outportb(0x3C9, entries[i * 4 + 2] / 4);
    pc::outportb(0x3C9, entries[i * 4 + 1] / 4);
    pc::outportb(0x3C9, entries[i * 4 + 0] / 4);
  }
  pc::enable();
}

void send_black_palette() {
  static const uint8_t black[kPaletteBytes] = {};
  send_palette(black);
}

bool cycling_wanted(const PlayItem& item) {
  auto& cycle_ranges = player().cycle_ranges;
  if ((item.flags & kCyclingFlag) == 0) return false;
  for (const CycleRange& c : cycle_ranges) {
    if (c.low != c.high && c.rate != 0) return true;
  }
  return false;
}

void start_cycling(bool own_timer_routine) {
  auto& palette = player().palette;
  auto& cycle_ranges = player().cycle_ranges;
  CycleState& cycle = player().cycle;
  if (cycle.cycling_on) return;
  std::memcpy(static_cast<void*>(cycle.ranges), cycle_ranges, sizeof cycle.ranges);
  for (CycleRange& c : cycle.ranges) c.counter = 0;
  for (int i = 0; i < 256; ++i) {
    cycle.working[i][0] = palette[i * 4 + 2] / 4;
    cycle.working[i][1] = palette[i * 4 + 1] / 4;
    cycle.working[i][2] = palette[i * 4 + 0] / 4;
  }
  if (own_timer_routine) {
    pc::disable();
    cycle.previous_vector = pc::getvect(8);
    pc::setvect(8, cycling_timer_routine);
    pc::enable();
  }
  cycle.cycling_own_timer = own_timer_routine;
  cycle.cycling_on = true;
}

void stop_cycling() {
  CycleState& cycle = player().cycle;
  if (!cycle.cycling_on) return;
  if (cycle.cycling_own_timer) {
    pc::disable();
    pc::setvect(8, cycle.previous_vector);
    pc::outportb(0x43, 0x36);
    pc::outportb(0x40, 0xFF);
    pc::outportb(0x40, 0xFF);
    pc::enable();
  }
  cycle.cycling_on = false;
  cycle.cycling_own_timer = false;
}

void cycling_step() {
  PlayTimer& timer = player().timer;
  CycleState& cycle = player().cycle;
  if (!cycle.cycling_on) return;
  int low = 256, high = -1;
  for (CycleRange& c : cycle.ranges) {
    if (c.low == c.high || c.rate == 0) continue;
    const uint32_t counter = static_cast<uint32_t>(c.counter) + c.rate;
    if (counter < kOneStepPerTick) {
      c.counter = static_cast<uint16_t>(counter);
      continue;
    }
    c.counter = static_cast<uint16_t>(counter - kOneStepPerTick);
    const int a = c.low < c.high ? c.low : c.high;
    const int b = c.low < c.high ? c.high : c.low;
    uint8_t kept[3];
    if ((c.flags & kCycleReverse) == 0) {
      std::memcpy(kept, cycle.working[b], 3);
      std::memmove(cycle.working[a + 1], cycle.working[a], static_cast<std::size_t>(b - a) * 3);
      std::memcpy(cycle.working[a], kept, 3);
    } else {
      std::memcpy(kept, cycle.working[a], 3);
      std::memmove(cycle.working[a], cycle.working[a + 1], static_cast<std::size_t>(b - a) * 3);
      std::memcpy(cycle.working[b], kept, 3);
    }
    if (a < low) low = a;
    if (b > high) high = b;
  }
  if (high < 0) return;
  if (!timer.playing) wait_for_retrace();
  pc::outportb(0x3C8, static_cast<uint8_t>(low));
  for (int i = low; i <= high; ++i) {
    pc::outportb(0x3C9, cycle.working[i][0]);
    pc::outportb(0x3C9, cycle.working[i][1]);
    pc::outportb(0x3C9, cycle.working[i][2]);
  }
}

}  // namespace animplay

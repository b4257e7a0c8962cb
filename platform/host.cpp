// SPDX-License-Identifier: MIT
// The front ends' port over the shared machine.
#include "platform/host.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/devices/audio_state.h"
#include "platform/devices/bios_data.h"
#include "platform/devices/devices_state.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/host_wait.h"
#include "platform/machine/idle.h"
#include "platform/machine/machine.h"
#include "platform/record/recorder.h"
#include "platform/record/recorder_state.h"
#include "platform/video/display.h"
#include "platform/video/renderer.h"
#include "platform/video/video_state.h"

namespace pc::host {
namespace {

constexpr int kBlinkHalfPeriodMs = 267;  // the cursor and the blink attribute, about 1.9 Hz

int64_t host_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool blink_on_now() {
  return (host_ms() / kBlinkHalfPeriodMs) % 2 == 0;
}

int text_columns(const MachineState& m) {
  return std::clamp<int>(video_state(m).columns, 1, 132);
}
int text_rows(const MachineState& m) {
  return std::clamp<int>(video_state(m).rows, 1, 60);
}

// What blinks on the screen: a visible cell with the blink attribute (while blinking is enabled),
// and the hardware cursor as the renderer draws it.
struct Blinking {
  bool cells = false, cursor = false;
};

Blinking find_blinking(const MachineState& m) {
  Blinking b;
  const VideoState& v = video_state(m);
  if (v.kind != VideoKind::text) return b;
  const uint32_t cells = static_cast<uint32_t>(text_columns(m) * text_rows(m));
  if (text_blink_enabled(m)) {
    for (uint32_t i = 0; i < cells; ++i) {
      if ((m.memory[text_cell_address(m, i) + 1] & 0x80) != 0) {
        b.cells = true;
        break;
      }
    }
  }
  const TextCursor cursor = text_cursor(m);
  b.cursor = cursor.shown && cursor.cell < cells;
  return b;
}

// A scan of at most one page of attributes: cheap enough for every look at the counter.
bool screen_blinks(const MachineState& m, Blink blink) {
  const Blinking blinking = find_blinking(m);
  return blinking.cells || (blink == Blink::cells_and_cursor && blinking.cursor);
}

}  // namespace

uint64_t frame_changes(Blink blink) {
  const MachineState& m = machine();
  const uint32_t generation = m.flags.picture_generation.load(std::memory_order_relaxed);
  const uint64_t changes = uint64_t{generation} << 32;
  if (!screen_blinks(m, blink)) return changes;
  return changes | static_cast<uint32_t>(host_ms() / kBlinkHalfPeriodMs);
}

int next_blink_ms(Blink blink) {
  const MachineState& m = machine();
  if (!screen_blinks(m, blink)) return -1;
  return static_cast<int>(kBlinkHalfPeriodMs - host_ms() % kBlinkHalfPeriodMs);
}

bool frame_is_text() {
  return video_state(machine()).kind == VideoKind::text;
}

uint32_t frame_wake_count() {
  return machine().flags.frame_wake.load(std::memory_order_acquire);
}

bool wait_for_change(uint64_t seen_changes, uint32_t seen_beeps, uint32_t wake_count, int timeout_ms) {
  MachineState& m = machine();
  SharedFlags& f = m.flags;
  const auto seen_generation = static_cast<uint32_t>(seen_changes >> 32);
  const auto moved = [&] {
    return f.frame_wake.load(std::memory_order_acquire) != wake_count ||
           m.flags.picture_generation.load(std::memory_order_relaxed) != seen_generation ||
           f.beep_count.load(std::memory_order_relaxed) != seen_beeps;
  };
  f.frame_seen_generation.store(seen_generation, std::memory_order_relaxed);
  f.frame_seen_beeps.store(seen_beeps, std::memory_order_relaxed);
  f.frame_waiting.store(1, std::memory_order_relaxed);
  // Pairs with the program's fence before it looks at frame_waiting (machine/idle.cpp).
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!moved()) {
    if (timeout_ms < 0) {
      host_wait_on_word(f.frame_wake, wake_count, kWaitForever);
      continue;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0)) {
      f.frame_waiting.store(0, std::memory_order_relaxed);
      return false;
    }
    host_wait_on_word(f.frame_wake, wake_count,
                      std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
  }
  f.frame_waiting.store(0, std::memory_order_relaxed);
  return true;
}

void wake_frame_waiters() {
  MachineState& m = machine();
  m.flags.frame_wake.fetch_add(1, std::memory_order_release);
  host_wake_word(m.flags.frame_wake);
}

bool clock_is_virtual() {
  return machine().clock.mode == ClockMode::virtual_time;
}

void render_frame(Picture& out) {
  render_display(machine(), out, blink_on_now());
}

void read_text_screen(TextScreen& out) {
  const MachineState& m = machine();
  out.columns = text_columns(m);
  out.rows = text_rows(m);
  out.blink_enabled = text_blink_enabled(m);
  out.blink_on = blink_on_now();
  for (int i = 0; i < 16; ++i) out.colours[i] = text_colour_rgb(m, static_cast<uint8_t>(i)) & 0xFFFFFF;
  const auto cells = static_cast<size_t>(out.columns * out.rows);
  out.characters.assign(cells, 0);
  out.attributes.assign(cells, 0);
  for (size_t i = 0; i < cells; ++i) {
    const uint32_t cell = text_cell_address(m, static_cast<uint32_t>(i));
    out.characters[i] = m.memory[cell];
    out.attributes[i] = m.memory[cell + 1];
  }
  // The BIOS cursor of the active page. A start line with bit 5 set, or a start below the end,
  // shows no cursor on a VGA; a cursor of a few lines is an underline, a taller one a block.
  const uint8_t active_page = bios_data::byte(m, 0x62) & 7;
  const uint16_t position = bios_data::word(m, static_cast<uint16_t>(0x50 + active_page * 2));
  const uint16_t shape = bios_data::word(m, 0x60);
  const int start = (shape >> 8) & 0x3F, end = shape & 0x1F;
  out.cursor_col = position & 0xFF;
  out.cursor_row = position >> 8;
  out.cursor_visible =
      (start & 0x20) == 0 && start <= end && out.cursor_col < out.columns && out.cursor_row < out.rows;
  out.cursor_block = end - start >= 3;
}

bool push_key(uint16_t key_word) {
  return keyboard_push(key_word);
}

void press_break() {
  keyboard_break();
}

MouseRange mouse_range() {
  const MouseState& mouse = devices_state(machine()).mouse;
  return {mouse.min_x, mouse.max_x, mouse.min_y, mouse.max_y};
}

void mouse_position(int& x, int& y) {
  const MouseState& mouse = devices_state(machine()).mouse;
  x = mouse.x;
  y = mouse.y;
}

void move_mouse(int x, int y) {
  mouse_move(x, y);
}

void press_mouse(int button, bool pressed) {
  mouse_button(button, pressed);
}

void set_printer(PrinterStatus status) {
  set_printer_status(status);
}

void request_quit(int exit_code) {
  MachineState& m = machine();
  uint32_t expected = 0;
  if (m.flags.quit_requested.compare_exchange_strong(expected, 1)) m.flags.quit_code.store(exit_code);
  m.flags.input_seq.fetch_add(1);  // wakes a program that sleeps waiting for a key
  host_wake_word(m.flags.input_seq);
}

bool program_waits() {
  return program_idle();
}

std::string running_program() {
  return current_program().name;
}

uint32_t beeps() {
  return machine().flags.beep_count.load();
}

std::vector<std::string> drive_roots() {
  std::vector<std::string> roots;
  for (const DriveState& d : dos_state(machine()).drives) {
    if (d.mapped) roots.emplace_back(d.host_root);
  }
  return roots;
}

bool recording() {
  return recorder_state(machine()).active.load(std::memory_order_relaxed) != 0;
}

void toggle_recording(const std::string& path) {
  request_recording_toggle(path);
}

bool sound_playing() {
  return devices_state(machine()).audio.active.load(std::memory_order_acquire) != 0;
}

void set_sound_available(bool available) {
  devices_state(machine()).audio.sound_available.store(available ? 1 : 0, std::memory_order_release);
}

bool write_picture_png(const Picture& picture, const std::string& path) {
  return write_png(picture, path);
}

static_assert(kAudioRate == pc::kAudioRate && kAudioChannels == pc::kAudioChannels);

uint32_t pull_audio(int16_t* out, uint32_t frames) {
  return audio_ring_pull(devices_state(machine()).audio, out, frames);
}

}  // namespace pc::host

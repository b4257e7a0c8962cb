// SPDX-License-Identifier: MIT
// Every way the player ends goes through restore(), so text mode, the timer vector and the start
// directory are always put back before anything is written.
#include "programs/animplay/reports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/display.h"
#include "programs/animplay/entry.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/play_timer.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/player_run.h"

namespace animplay {

namespace {

void on_critical_error(pc::Registers& r) {
  volatile uint8_t& kept_critical_error = player().kept_critical_error;
  kept_critical_error = static_cast<uint8_t>((r.di & 0xFF) + 1);
  r.set_al(0);  // ignore: the call comes back and fails on the kept code
}

// Ctrl+C and Ctrl+Break do not end the player.
void on_break(pc::Registers&) {}

void write_line(const std::string& text) {
  write_text(pc::kStdout, (text + "\r\n").c_str());
}

[[noreturn]] void exit_with(int code) {
  remove_handlers();
  pc::dos_exit(code);
}

}  // namespace

void write_text(uint16_t handle, const char* text) {
  write_bytes(handle, text, std::strlen(text));
}

void write_bytes(uint16_t handle, const char* bytes, std::size_t length) {
  std::size_t at = 0;
  while (at < length) {
    const uint16_t n = static_cast<uint16_t>(std::min<std::size_t>(length - at, 512));
    uint16_t done = 0;
    if (pc::dos_write(handle, bytes + at, n, done) != 0 || done == 0) break;
    at += done;
  }
}

void restore() {
  std::string& start_directory = player().start_directory;
  stop_timer();
  stop_cycling();
  close_animation();
  leave_graphics();
  if (!start_directory.empty()) change_to_directory_text(start_directory.c_str());
  free_play_items();
}

void plain_message(const char* message) {
  restore();
  write_line(message);
  exit_with(0);
}

void message_with_argument(const char* message, const char* argument) {
  const std::string text = std::string(message) + argument;
  restore();
  write_line(text);
  exit_with(0);
}

void file_error_report(const char* message) {
  PlayList& play_list = player().play_list;
  const PlayItem* item = play_list.current;
  std::string name;
  if (item != nullptr && item != &play_list.head) {
    name = std::string(item->directory()) + item->name() + "." + item->extension();
  }
  named_file_error_report(message, name.c_str());
}

void named_file_error_report(const char* message, const char* name) {
  const std::string text = std::string(message) + " \"" + name + "\"";
  restore();
  write_line(text);
  exit_with(0);
}

void internal_error(const char* code) {
  const std::string text = std::string("Internal player error ") + code;
  restore();
  write_line(text);
  exit_with(0);
}

void bad_record_report() {
  Playback& playback = player().playback;
  const FrameError& e = playback.error;
  char line[200];
  std::snprintf(line, sizeof line,
                "BadB frame:%d id:%x exN:%d recN:%d bodyN:%d, addrs:%x %x, rec data:%x %x %x\r\n", e.frame,
                e.identifier, e.header_size, e.record_size, e.body_size, e.record_offset, e.body_offset,
                e.words[0], e.words[1], e.words[2]);
  restore();
  write_text(pc::kStdout, line);
  exit_with(1);
}

void end_program() {
  restore();
  write_opening_lines();
  exit_with(0);
}

void quit_program() {
  restore();
  exit_with(0);
}

void install_critical_error_handler() {
  pc::InterruptHandler& saved_break = player().saved_break;
  pc::InterruptHandler& saved_critical = player().saved_critical;
  bool& handlers_installed = player().handlers_installed;
  if (handlers_installed) return;
  saved_break = pc::getvect(0x23);
  saved_critical = pc::getvect(0x24);
  pc::setvect(0x23, on_break);
  pc::setvect(0x24, on_critical_error);
  handlers_installed = true;
}

void remove_handlers() {
  pc::InterruptHandler& saved_break = player().saved_break;
  pc::InterruptHandler& saved_critical = player().saved_critical;
  bool& handlers_installed = player().handlers_installed;
  if (!handlers_installed) return;
  pc::setvect(0x23, saved_break);
  pc::setvect(0x24, saved_critical);
  handlers_installed = false;
}

uint8_t take_critical_error() {
  volatile uint8_t& kept_critical_error = player().kept_critical_error;
  const uint8_t code = kept_critical_error;
  kept_critical_error = 0;
  return code;
}

bool critical_error_pending() {
  volatile uint8_t& kept_critical_error = player().kept_critical_error;
  return kept_critical_error != 0;
}

}  // namespace animplay

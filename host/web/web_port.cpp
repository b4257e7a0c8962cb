// SPDX-License-Identifier: MIT
// What the page's script calls: host.h's frame source, input sink and audio pull as plain C
// functions over numbers and memory the script reads, plus the launcher itself (web_run). Every
// call comes between the machine's turns, on the one thread there is.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/frontend/display_shape.h"
#include "host/launcher/issue_programs.h"
#include "host/launcher/launcher.h"
#include "host/web/web_keys.h"
#include "platform/cp437.h"
#include "platform/host.h"

namespace {

using pc::Picture;
namespace host = pc::host;

struct Frame {
  int32_t width = 0, height = 0, text_mode = 0;
  uint32_t border = 0;                 // 0xRRGGBB
  const uint8_t* rgba = nullptr;       // width * height pixels, 4 bytes each as ImageData has them
  int32_t first_row = 0, end_row = 0;  // the rows that changed since the last frame
};

Picture g_picture;
std::vector<uint8_t> g_rgba;
Frame g_frame;
uint64_t g_shown_changes = ~0ull;
std::string g_text;
bool g_running = false;
bool g_whole_next = true;  // the first picture of a run is drawn whole

// Rows [first, end) of the picture into `out`, as ImageData has them.
void to_rgba(const Picture& picture, std::vector<uint8_t>& out, int first, int end) {
  out.resize(picture.pixels.size() * 4);
  const auto from = static_cast<std::size_t>(first) * picture.width;
  const auto to = static_cast<std::size_t>(end) * picture.width;
  uint8_t* p = out.data() + from * 4;
  for (std::size_t i = from; i < to; ++i) {
    const uint32_t argb = picture.pixels[i];
    *p++ = static_cast<uint8_t>(argb >> 16);
    *p++ = static_cast<uint8_t>(argb >> 8);
    *p++ = static_cast<uint8_t>(argb);
    *p++ = 0xFF;
  }
}

void to_rgba(const Picture& picture, std::vector<uint8_t>& out) {
  to_rgba(picture, out, 0, picture.height);
}

void describe(const Picture& picture, const std::vector<uint8_t>& rgba) {
  g_frame.width = picture.width;
  g_frame.height = picture.height;
  g_frame.text_mode = picture.text_mode ? 1 : 0;
  g_frame.border = picture.border & 0xFFFFFF;
  g_frame.rgba = rgba.data();
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

extern "C" {

// Runs the launcher with its words (one a line), as `pc WORDS...` runs; returns its exit code
// when the machine has ended. The machine gives the browser its turns meanwhile.
EMSCRIPTEN_KEEPALIVE int web_run(const char* lines) {
  if (g_running) return 2;
  g_running = true;
  std::vector<std::string> words{"pc"};
  std::string word;
  for (const char* p = lines; *p != '\0'; ++p) {
    if (*p == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  g_shown_changes = ~0ull;
  g_whole_next = true;
  const int code = pc::run_launcher(static_cast<int>(words.size()), argv.data(), pc::issue_programs());
  std::fflush(stdout);
  std::fflush(stderr);
  g_running = false;
  return code;
}

EMSCRIPTEN_KEEPALIVE int web_running() {
  return g_running ? 1 : 0;
}

// The picture when it changed since the last call (or `force`), else null.
EMSCRIPTEN_KEEPALIVE const Frame* web_frame(int force) {
  if (!g_running) return nullptr;
  const uint64_t changes = host::frame_changes(host::Blink::cells_and_cursor);
  if (changes == g_shown_changes && force == 0) return nullptr;
  g_shown_changes = changes;
  const int width = g_picture.width, height = g_picture.height;
  host::render_frame(g_picture);
  // A text screen redraws only the rows that changed (a blinking cursor, a typed character): so
  // does the page.
  int first = 0, end = g_picture.height;
  if (force == 0 && !g_whole_next && width == g_picture.width && height == g_picture.height) {
    first = g_picture.changed.empty() ? 0 : g_picture.changed.front().first;
    end = g_picture.changed.empty() ? 0 : g_picture.changed.back().end;
  }
  g_whole_next = false;
  to_rgba(g_picture, g_rgba, first, end);
  describe(g_picture, g_rgba);
  g_frame.first_row = first;
  g_frame.end_row = end;
  return &g_frame;
}

// Milliseconds to the blink's next move, -1 while nothing blinks.
EMSCRIPTEN_KEEPALIVE int web_next_blink_ms() {
  return g_running ? host::next_blink_ms(host::Blink::cells_and_cursor) : -1;
}

// The picture as the window's screenshot has it (the monitor's 4:3 shape).
EMSCRIPTEN_KEEPALIVE const Frame* web_screenshot() {
  if (!g_running) return nullptr;
  static Picture shot;
  static std::vector<uint8_t> rgba;
  Picture now;
  host::render_frame(now);
  shot = pc::aspect_correct_screenshot(now);
  to_rgba(shot, rgba);
  static Frame frame;
  frame = {shot.width, shot.height, shot.text_mode ? 1 : 0, shot.border & 0xFFFFFF, rgba.data(),
           0,          shot.height};
  return &frame;
}

// The text screen as text: its rows in UTF-8, one a line, code 0 as a space (as the launcher's
// text dump has it); empty in a graphics mode.
EMSCRIPTEN_KEEPALIVE const char* web_text() {
  g_text.clear();
  if (!g_running || !host::frame_is_text()) return g_text.c_str();
  pc::TextScreen screen;
  host::read_text_screen(screen);
  for (int row = 0; row < screen.rows; ++row) {
    for (int col = 0; col < screen.columns; ++col) {
      const uint8_t c = screen.characters[static_cast<std::size_t>(row * screen.columns + col)];
      append_utf8(g_text, c == 0 ? U' ' : pc::cp437_to_unicode(c));
    }
    g_text += '\n';
  }
  return g_text.c_str();
}

// The 4:3 area of a box of this size, and the whole factors the picture is first enlarged by:
// x, y, w, h, factor across, factor down.
EMSCRIPTEN_KEEPALIVE const int32_t* web_layout(int box_width, int box_height, int picture_width,
                                               int picture_height) {
  static int32_t out[6];
  const pc::ViewRect r = pc::display_rect(box_width, box_height);
  const pc::WholeFactors f = pc::whole_factors(picture_width, picture_height, r);
  out[0] = r.x, out[1] = r.y, out[2] = r.w, out[3] = r.h, out[4] = f.x, out[5] = f.y;
  return out;
}

// A key press: 0 not the machine's, 1 pushed (or the buffer was full), 2 Ctrl+Break, 3
// fullscreen, 4 screenshot, 5 recording, 6 quit (exit code 130, as the window's Ctrl+F9), 7 the
// keys back to the page.
EMSCRIPTEN_KEEPALIVE int web_key(const char* code, uint32_t character, int shift, int ctrl, int alt,
                                 int alt_graph, int num_lock) {
  const pc::WebKeyAction action =
      pc::web_key_action(code, character, {shift != 0, ctrl != 0, alt != 0, alt_graph != 0, num_lock != 0});
  using Kind = pc::WebKeyAction::Kind;
  switch (action.kind) {
    case Kind::none:
      return 0;
    case Kind::key:
      if (g_running) host::push_key(action.word);
      return 1;
    case Kind::brk:
      if (g_running) host::press_break();
      return 2;
    case Kind::fullscreen:
      return 3;
    case Kind::screenshot:
      return 4;
    case Kind::record:
      return 5;
    case Kind::quit:
      if (g_running) host::request_quit(130);
      return 6;
    case Kind::release:
      return 7;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE void web_quit(int code) {
  if (g_running) host::request_quit(code);
}

// The mouse at a place of the picture (fractions 0..1 of its width and height).
EMSCRIPTEN_KEEPALIVE void web_mouse_move(double fx, double fy) {
  if (!g_running) return;
  const host::MouseRange r = host::mouse_range();
  const auto place = [](double f, int lo, int hi) {
    const int v = lo + static_cast<int>(f * (hi - lo + 1));
    return v < lo ? lo : v > hi ? hi : v;
  };
  host::move_mouse(place(fx, r.min_x, r.max_x), place(fy, r.min_y, r.max_y));
}

EMSCRIPTEN_KEEPALIVE void web_mouse_button(int button, int pressed) {
  if (g_running && (button == 0 || button == 1)) host::press_mouse(button, pressed != 0);
}

// Up to `frames` stereo frames of the program's sound into `out`; how many came.
EMSCRIPTEN_KEEPALIVE uint32_t web_pull_audio(int16_t* out, uint32_t frames) {
  return g_running ? host::pull_audio(out, frames) : 0;
}

// The DOS name of the program running now ("PIXO.EXE"; the command interpreter at the prompt),
// for the page's touch keys.
EMSCRIPTEN_KEEPALIVE const char* web_program() {
  static std::string name;
  name = g_running ? host::running_program() : std::string();
  return name.c_str();
}

EMSCRIPTEN_KEEPALIVE int web_idle() {
  return g_running && host::program_waits() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE uint32_t web_beeps() {
  return g_running ? host::beeps() : 0;
}

EMSCRIPTEN_KEEPALIVE int web_recording() {
  return g_running && host::recording() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_toggle_recording(const char* path) {
  if (g_running) host::toggle_recording(path);
}

}  // extern "C"

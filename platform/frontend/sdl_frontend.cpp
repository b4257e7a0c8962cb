// SPDX-License-Identifier: MIT
// The window front end: the renderer's picture through one streaming texture, enlarged by whole
// factors and smoothed only for the rest (sharp bilinear) to the monitor's 4:3, letterboxed in the
// border colour; keys, text and mouse into the
// machine; the beep and a program's music through SDL audio; the hotkeys of the DOS emulators people know.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/devices/keys.h"
#include "platform/frontend/frontend.h"
#include "platform/frontend/sdl_audio.h"
#include "platform/frontend/sdl_keys.h"
#include "platform/frontend/sdl_view.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr const char* kWindowTitle = "Byte Herald 05";
constexpr int kStillWaitMs = 100;        // wake-ups while nothing changes
constexpr int kStillAfterFrames = 30;    // frames without a change before the picture is still
constexpr int kBlinkHalfPeriodMs = 267;  // text cursor and blink attribute
constexpr int kSafetyRefreshMs = 5000;   // re-render a graphics picture now and then regardless
constexpr int kTitleMessageMs = 4000;    // how long the title says where a screenshot went
// Set to a file name, the window's last frame is written there as a PNG (for tests).
constexpr const char* kCaptureVariable = "BH_SDL_CAPTURE";

// Whether the blink phase shows in the text screen: a visible cursor (start line without bit 5
// and not below the end line) or, with blinking enabled, a cell with the blink attribute.
bool text_screen_blinks(const MachineState& m) {
  const uint8_t start = m.memory[0x461], end = m.memory[0x460];
  if ((start & 0x20) == 0 && (start & 0x1F) <= (end & 0x1F)) return true;
  if ((m.video.attr[0x10] & 0x08) == 0) return false;
  const uint32_t page =
      m.video.text_base + (static_cast<uint32_t>(m.video.crtc[0x0C] << 8 | m.video.crtc[0x0D]) * 2) % 0x8000;
  const uint32_t cells = static_cast<uint32_t>(m.video.columns) * m.video.rows;
  for (uint32_t i = 0; i < cells && page + i * 2 + 1 < kMemorySize; ++i) {
    if ((m.memory[page + i * 2 + 1] & 0x80) != 0) return true;
  }
  return false;
}

class SdlWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  bool open();
  void run(const std::atomic<bool>& finished);

 private:
  void handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key);
  void handle_mouse_motion(const SDL_MouseMotionEvent& motion);
  void handle_mouse_button(const SDL_MouseButtonEvent& button);
  bool picture_changed(const MachineState& m, bool blink_on, int64_t now);
  void update_texture();
  void present();
  void draw_frame();
  void take_screenshot();
  void toggle_fullscreen();
  void set_capture(bool on);
  void scale_into(const SDL_Rect& target);
  void restore_title_when_due(int64_t now);
  void write_capture(const char* path);
  int frame_interval_ms() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  SDL_Texture* enlarged_ = nullptr;  // the picture by whole factors, smoothed into the window
  int enlarged_width_ = 0, enlarged_height_ = 0;
  int windowed_width_ = 960, windowed_height_ = 720;  // the size to go back to after fullscreen
  int64_t title_reset_at_ = 0;                        // 0: the title is the window's own
  bool fullscreen_ = false;
  Picture picture_;
  bool have_picture_ = false;

  // What the last rendered picture was made from.
  uint32_t generation_ = 0;
  bool blink_on_ = true;
  int64_t rendered_at_ = 0;
  std::vector<uint8_t> text_memory_;
  uint8_t bios_cursor_[20] = {};

  bool swallow_text_ = false;  // the key just pressed was delivered: drop its text
  bool captured_ = false;
  int mouse_x_ = 0, mouse_y_ = 0;  // the position in the mouse driver's coordinates
  bool quit_requested_ = false;
};

SdlWindow::~SdlWindow() {
  if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlWindow::open() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;
  SDL_StartTextInput();
  text_memory_.assign(0x8000, 0);
  return true;
}

int SdlWindow::frame_interval_ms() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return std::max(1, 1000 / mode.refresh_rate);
  }
  return 16;
}

// Whether the picture may differ from the last one rendered: the adapter says so, or text memory,
// the BIOS cursor or the blink phase changed, which plain memory writes do not announce.
bool SdlWindow::picture_changed(const MachineState& m, bool blink_on, int64_t now) {
  bool changed = !have_picture_ || m.video.generation != generation_;
  if (m.video.kind == VideoKind::text) {
    const uint32_t base = std::min<uint32_t>(m.video.text_base, kMemorySize - 0x8000);
    if (std::memcmp(text_memory_.data(), &m.memory[base], 0x8000) != 0) changed = true;
    if (std::memcmp(bios_cursor_, &m.memory[0x450], sizeof bios_cursor_) != 0) changed = true;
    if (blink_on != blink_on_ && text_screen_blinks(m)) changed = true;
  } else if (now - rendered_at_ >= kSafetyRefreshMs) {
    changed = true;
  }
  if (!changed) return false;
  generation_ = m.video.generation;
  blink_on_ = blink_on;
  rendered_at_ = now;
  if (m.video.kind == VideoKind::text) {
    const uint32_t base = std::min<uint32_t>(m.video.text_base, kMemorySize - 0x8000);
    std::memcpy(text_memory_.data(), &m.memory[base], 0x8000);
    std::memcpy(bios_cursor_, &m.memory[0x450], sizeof bios_cursor_);
  }
  return true;
}

void SdlWindow::update_texture() {
  if (picture_.width <= 0 || picture_.height <= 0) return;
  if (texture_ == nullptr || texture_width_ != picture_.width || texture_height_ != picture_.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 picture_.width, picture_.height);
    if (texture_ == nullptr) return;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    texture_width_ = picture_.width;
    texture_height_ = picture_.height;
  }
  SDL_UpdateTexture(texture_, nullptr, picture_.pixels.data(), picture_.width * 4);
}

void SdlWindow::present() {
  draw_frame();
  SDL_RenderPresent(renderer_);
}

// The border, then the picture in its 4:3 area, into the renderer's back buffer.
void SdlWindow::draw_frame() {
  const uint32_t border = picture_.border;
  SDL_SetRenderDrawColor(renderer_, (border >> 16) & 0xFF, (border >> 8) & 0xFF, border & 0xFF, 0xFF);
  SDL_RenderClear(renderer_);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SdlRect r = display_rect(width, height);
  if (texture_ != nullptr) scale_into(SDL_Rect{r.x, r.y, r.w, r.h});
}

// Sharp bilinear: whole pixels into a texture as large as whole factors allow, then that texture
// smoothed into the target, so rows stay even and only the remainder is soft. Without render
// targets the picture is drawn with crisp pixels.
void SdlWindow::scale_into(const SDL_Rect& target) {
  const WholeFactors f = whole_factors(texture_width_, texture_height_, SdlRect{0, 0, target.w, target.h});
  const int w = texture_width_ * f.x, h = texture_height_ * f.y;
  const bool exact = w == target.w && h == target.h;
  if (!exact && SDL_RenderTargetSupported(renderer_) &&
      (enlarged_ == nullptr || enlarged_width_ != w || enlarged_height_ != h)) {
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    enlarged_width_ = w;
    enlarged_height_ = h;
  }
  if (exact || enlarged_ == nullptr || SDL_SetRenderTarget(renderer_, enlarged_) != 0) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    return;
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, enlarged_, nullptr, &target);
}

// Screenshots go outside every drive, so they never turn up in the programs' own folders; where
// they went is said in the title for a few seconds and on standard error.
void SdlWindow::take_screenshot() {
  if (!have_picture_) return;
  const MachineState& m = machine();
  std::vector<std::string> drive_roots;
  for (const DriveState& d : m.dos.drives) {
    if (d.mapped) drive_roots.emplace_back(d.host_root);
  }
  std::error_code ec;
  const std::string folder = capture_folder(std::filesystem::current_path(ec).string(), drive_roots,
                                            std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  const std::string path = next_capture_path(folder);
  std::string message;
  if (path.empty() || !write_png(aspect_correct_screenshot(picture_), path)) {
    message = "cannot write a screenshot into " + folder;
  } else {
    message = "screenshot saved to " + path;
  }
  std::fprintf(stderr, "pc: %s\n", message.c_str());
  SDL_SetWindowTitle(window_, (std::string(kWindowTitle) + " - " + message).c_str());
  title_reset_at_ = std::max<int64_t>(1, static_cast<int64_t>(SDL_GetTicks64()) + kTitleMessageMs);
}

void SdlWindow::restore_title_when_due(int64_t now) {
  if (title_reset_at_ == 0 || now < title_reset_at_) return;
  SDL_SetWindowTitle(window_, kWindowTitle);
  title_reset_at_ = 0;
}

// Leaving fullscreen gives the window back its size, so the whole picture shows again. The state
// is the window's own: the window manager's word on it may come after the next key.
void SdlWindow::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  if (fullscreen_) {
    SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  }
  SDL_RenderSetViewport(renderer_, nullptr);
  present();
}

void SdlWindow::set_capture(bool on) {
  if (on && !captured_) {
    const MouseState& mouse = machine().devices.mouse;
    mouse_x_ = mouse.x;
    mouse_y_ = mouse.y;
  }
  captured_ = on && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
  if (!captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
}

void SdlWindow::write_capture(const char* path) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  Picture shot;
  shot.width = width;
  shot.height = height;
  shot.pixels.resize(static_cast<size_t>(width) * height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot.pixels.data(), width * 4) !=
          0 ||
      !write_png(shot, path)) {
    std::fprintf(stderr, "pc: cannot write the window capture %s\n", path);
  }
}

void SdlWindow::handle_key(const SDL_KeyboardEvent& key) {
  swallow_text_ = false;
  const SdlKeyAction action = sdl_key_action(key.keysym.scancode, key.keysym.mod);
  if (action.kind == SdlKeyAction::Kind::none) return;
  swallow_text_ = true;
  switch (action.kind) {
    case SdlKeyAction::Kind::key:
      keyboard_push(action.word);
      break;
    case SdlKeyAction::Kind::brk:
      keyboard_break();
      break;
    case SdlKeyAction::Kind::fullscreen:
      if (key.repeat == 0) toggle_fullscreen();
      break;
    case SdlKeyAction::Kind::screenshot:
      if (key.repeat == 0) take_screenshot();
      break;
    case SdlKeyAction::Kind::quit:
      request_machine_quit(130);
      break;
    case SdlKeyAction::Kind::capture:
      if (key.repeat == 0) set_capture(!captured_);
      break;
    case SdlKeyAction::Kind::none:
      break;
  }
}

void SdlWindow::handle_mouse_motion(const SDL_MouseMotionEvent& motion) {
  const MouseState& mouse = machine().devices.mouse;
  const int range_x = std::max(1, mouse.max_x - mouse.min_x + 1);
  const int range_y = std::max(1, mouse.max_y - mouse.min_y + 1);
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const SdlRect r = display_rect(width, height);
  if (r.w <= 0 || r.h <= 0) return;
  if (captured_) {
    mouse_x_ += motion.xrel * range_x / r.w;
    mouse_y_ += motion.yrel * range_y / r.h;
  } else {
    mouse_x_ = mouse.min_x + (motion.x - r.x) * range_x / r.w;
    mouse_y_ = mouse.min_y + (motion.y - r.y) * range_y / r.h;
  }
  mouse_x_ = std::clamp<int>(mouse_x_, mouse.min_x, mouse.max_x);
  mouse_y_ = std::clamp<int>(mouse_y_, mouse.min_y, mouse.max_y);
  mouse_move(mouse_x_, mouse_y_);
}

void SdlWindow::handle_mouse_button(const SDL_MouseButtonEvent& button) {
  const int index = button.button == SDL_BUTTON_LEFT ? 0 : button.button == SDL_BUTTON_RIGHT ? 1 : -1;
  if (index < 0) return;
  if (!captured_ && button.state == SDL_PRESSED) {
    // The click that captures the mouse is the window's, not the program's.
    set_capture(true);
    if (captured_) return;
  }
  mouse_button(index, button.state == SDL_PRESSED);
}

void SdlWindow::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (!quit_requested_) request_machine_quit(130);
      quit_requested_ = true;
      break;
    case SDL_KEYDOWN:
      handle_key(event.key);
      break;
    case SDL_KEYUP:
      swallow_text_ = false;
      break;
    case SDL_TEXTINPUT:
      if (swallow_text_) {
        swallow_text_ = false;
        break;
      }
      for (uint16_t word : sdl_text_key_words(event.text.text)) keyboard_push(word);
      break;
    case SDL_MOUSEMOTION:
      handle_mouse_motion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      handle_mouse_button(event.button);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && captured_) set_capture(false);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED) {
        SDL_RenderSetViewport(renderer_, nullptr);
        present();
      }
      break;
    default:
      break;
  }
}

void SdlWindow::run(const std::atomic<bool>& finished) {
  MachineState& m = machine();
  SdlSound sound(m.devices.audio);
  frontend_ready();
  uint32_t beeps_heard = m.flags.beep_count.load();
  int still_frames = 0;
  const int frame_ms = frame_interval_ms();
  for (;;) {
    const bool done = finished.load();
    const int64_t now = static_cast<int64_t>(SDL_GetTicks64());
    const bool blink_on = (now / kBlinkHalfPeriodMs) % 2 == 0;
    if (picture_changed(m, blink_on, now)) {
      render_display(m, picture_, blink_on);
      have_picture_ = true;
      update_texture();
      present();
      still_frames = 0;
    } else {
      still_frames = std::min(still_frames + 1, kStillAfterFrames);
    }
    const uint32_t beeps = m.flags.beep_count.load();
    if (beeps != beeps_heard) {
      sound.beep();
      beeps_heard = beeps;
    }
    if (done) break;
    restore_title_when_due(now);

    int timeout = still_frames >= kStillAfterFrames ? kStillWaitMs : frame_ms;
    if (title_reset_at_ != 0)
      timeout = std::min<int>(timeout, static_cast<int>(std::max<int64_t>(1, title_reset_at_ - now)));
    if (m.video.kind == VideoKind::text) {
      timeout = std::min<int>(timeout, static_cast<int>(kBlinkHalfPeriodMs - now % kBlinkHalfPeriodMs));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(timeout, 1)) != 0) {
      handle(event);
      while (SDL_PollEvent(&event) != 0) handle(event);
    }
  }
  if (const char* capture = std::getenv(kCaptureVariable); capture != nullptr && *capture != '\0') {
    // Read back before presenting: after a present the back buffer holds no defined frame.
    draw_frame();
    write_capture(capture);
    SDL_RenderPresent(renderer_);
  }
}

// SIGINT and SIGTERM are the launcher's (quit_signals.h), not turned into a window close.
void keep_signals_from_sdl() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

}  // namespace

bool sdl_display_available() {
  keep_signals_from_sdl();
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  // Kept open when it works: the window comes next, and opening it then, while the program
  // starts, would race the program's child processes for libdbus's start-up pipe.
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void run_sdl_frontend(const std::atomic<bool>& finished) {
  keep_signals_from_sdl();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "pc: cannot open a window: %s\n", SDL_GetError());
    frontend_ready();
    run_none_frontend(finished);
    return;
  }
  {
    SdlWindow window;
    if (window.open()) {
      window.run(finished);
    } else {
      std::fprintf(stderr, "pc: cannot open a window: %s\n", SDL_GetError());
      frontend_ready();
      run_none_frontend(finished);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// The window front end: the renderer's picture enlarged by whole factors and smoothed only for the
// rest (sharp bilinear) to the monitor's 4:3, letterboxed in the border colour. With a graphics card
// that is a streaming texture and a render target; with OpenGL in software (llvmpipe under Xvfb,
// a remote desktop) it is our own scaler into the window's surface, redrawing and sending only the
// rows that changed. Keys, text and mouse into the machine; the beep and a program's music through
// SDL audio; the hotkeys of the DOS emulators people know.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/frontend/change_watch.h"
#include "host/frontend/display_shape.h"
#include "host/frontend/frontend.h"
#include "host/frontend/sdl_audio.h"
#include "host/frontend/sdl_keys.h"
#include "host/frontend/sdl_renderer_choice.h"
#include "host/frontend/sdl_scale.h"
#include "platform/host.h"

namespace pc {
namespace {

// A renderer for the window: SDL's software one when that is all there is to be had.
SDL_Renderer* create_renderer(SDL_Window* window, bool software) {
  SDL_Renderer* renderer = nullptr;
  if (!software)
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer;
}

constexpr const char* kWindowTitle = "Byte Herald 05";
// The longest sleep while still on the virtual clock: the program wakes the front end when it
// passes a safe point, but in virtual time a long computation passes none until it waits, and its
// drawing should still be seen as it goes. On the real clock it sleeps until something comes.
constexpr int kStillWaitMs = 250;
constexpr int kNoTimeout = -1;
constexpr int kStillAfterFrames = 30;  // frames without a change before the picture is still
constexpr int kTitleMessageMs = 4000;  // how long the title says where a screenshot went
// Set to a file name, the window's last frame is written there as a PNG (for tests).
constexpr const char* kCaptureVariable = "BH_SDL_CAPTURE";
// Set to a folder, every frame the window presents is written there as window_NNNNN.png, up to
// kMaxFrameCaptures of them (for tests of moving pictures).
constexpr const char* kFramesVariable = "BH_SDL_FRAMES";
constexpr int kMaxFrameCaptures = 400;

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
  bool picture_changed();
  void update_texture();
  void present();
  void present_surface();
  void draw_frame();
  bool use_window_surface();
  void take_screenshot();
  void toggle_recording();
  void show_recording_in_title();
  std::string window_title() const;
  void show_title();
  void toggle_fullscreen();
  void set_capture(bool on);
  void scale_into(const SDL_Rect& target);
  void restore_title_when_due(int64_t now);
  void write_capture(const char* path);
  int frame_interval_ms() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // none when the window's surface is drawn into
  SharpScaler scaler_;
  Picture shown_;           // the picture on the window's surface
  bool redraw_all_ = true;  // the surface is new, resized or exposed
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  SDL_Texture* enlarged_ = nullptr;  // the picture by whole factors, smoothed into the window
  int enlarged_width_ = 0, enlarged_height_ = 0;
  int windowed_width_ = 960, windowed_height_ = 720;  // the size to go back to after fullscreen
  int64_t title_reset_at_ = 0;                        // 0: the title is the window's own
  bool fullscreen_ = false;
  Picture picture_;
  bool have_picture_ = false;

  uint64_t changes_ = 0;  // the picture's change count when it was last rendered

  bool swallow_text_ = false;  // the key just pressed was delivered: drop its text
  bool captured_ = false;
  int mouse_x_ = 0, mouse_y_ = 0;  // the position in the mouse driver's coordinates
  bool quit_requested_ = false;
  bool title_says_recording_ = false;
  bool title_stale_ = false;                      // the capture changed since the title was set
  std::string record_key_ = "Ctrl+Alt+Shift+F5";  // the key that started the recording
  int frames_captured_ = 0;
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
  // A window surface is the X server's own image, not a texture drawn by OpenGL: it is used only
  // when OpenGL runs in software, and SDL's software renderer takes it too.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // Where OpenGL would only be the CPU, no OpenGL is started: the window's surface, or SDL's own
  // software renderer, does the same drawing without llvmpipe's threads and memory.
  const bool software = opengl_would_be_software(window_);
  if (!software || !use_window_surface()) {
    renderer_ = create_renderer(window_, software);
    if (renderer_ == nullptr) return false;
    // A display that could not tell beforehand, or a graphics card without a driver.
    if (!software && renderer_is_software(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      if (!use_window_surface()) renderer_ = create_renderer(window_, true);
      if (renderer_ == nullptr) return false;
    }
  }
  SDL_StartTextInput();
  return true;
}

// Drawing into the window's surface instead of a renderer: only when the surface holds 0xRRGGBB
// in 32 bits.
bool SdlWindow::use_window_surface() {
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  return surface != nullptr && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000u &&
         surface->format->Gmask == 0xFF00u && surface->format->Bmask == 0xFFu;
}

int SdlWindow::frame_interval_ms() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return std::max(1, 1000 / mode.refresh_rate);
  }
  return 16;
}

// Whether the picture may differ from the last one rendered: its change counter moved (a write,
// or the blink of the cursor or of a blinking cell).
bool SdlWindow::picture_changed() {
  const uint64_t changes = host::frame_changes(host::Blink::cells_and_cursor);
  if (have_picture_ && changes == changes_) return false;
  changes_ = changes;
  return true;
}

void SdlWindow::update_texture() {
  if (renderer_ == nullptr) return;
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
  if (renderer_ == nullptr) {
    present_surface();
    return;
  }
  draw_frame();
  if (const char* folder = std::getenv(kFramesVariable);
      folder != nullptr && *folder != '\0' && frames_captured_ < kMaxFrameCaptures) {
    char name[32];
    std::snprintf(name, sizeof name, "/window_%05d.png", frames_captured_++);
    write_capture((std::string(folder) + name).c_str());
  }
  SDL_RenderPresent(renderer_);
}

// The rows of the picture that changed since the last present, scaled into the window's surface and
// sent to the X server alone; everything after a resize, an expose or a new mode or border.
void SdlWindow::present_surface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  const ViewRect r = surface != nullptr ? display_rect(surface->w, surface->h) : ViewRect{};
  if (!have_picture_ || picture_.width <= 0 || picture_.height <= 0 || r.w <= 0 || r.h <= 0) {
    redraw_all_ = true;  // the changes of this render are not on the surface
    return;
  }
  if (!scaler_.prepared_for(picture_.width, picture_.height, r.w, r.h) || picture_.border != shown_.border) {
    redraw_all_ = true;
  }
  auto* pixels = static_cast<uint32_t*>(surface->pixels);
  const int pitch = surface->pitch / 4;
  uint32_t* area = pixels + static_cast<size_t>(r.y) * pitch + r.x;
  std::vector<SDL_Rect> sent;
  if (redraw_all_) {
    scaler_.prepare(picture_.width, picture_.height, r.w, r.h);
    SDL_FillRect(surface, nullptr, 0xFF000000u | picture_.border);
    scaler_.draw_rows(picture_, 0, r.h, area, pitch);
    shown_ = picture_;
  } else {
    // A text screen's renderer knows the rows it drew; other pictures are compared row by row.
    const bool known = picture_.text_mode && shown_.text_mode && shown_.width == picture_.width &&
                       shown_.height == picture_.height && shown_.pixels.size() == picture_.pixels.size();
    std::vector<RowBand> bands = known ? std::move(picture_.changed) : changed_bands(shown_, picture_);
    picture_.changed.clear();  // drawn; the same render presented again sends nothing
    for (const RowBand& band : bands) {
      int first = 0, end = 0;
      scaler_.output_rows(band.first, band.end, first, end);
      if (!sent.empty()) first = std::max(first, sent.back().y - r.y + sent.back().h);
      const auto width = static_cast<std::ptrdiff_t>(picture_.width);
      std::copy(picture_.pixels.begin() + band.first * width, picture_.pixels.begin() + band.end * width,
                shown_.pixels.begin() + band.first * width);
      if (first >= end) continue;
      scaler_.draw_rows(picture_, first, end, area, pitch);
      sent.push_back(SDL_Rect{r.x, r.y + first, r.w, end - first});
    }
    if (sent.empty()) return;  // the same picture again
  }
  if (const char* folder = std::getenv(kFramesVariable);
      folder != nullptr && *folder != '\0' && frames_captured_ < kMaxFrameCaptures) {
    char name[32];
    std::snprintf(name, sizeof name, "/window_%05d.png", frames_captured_++);
    write_capture((std::string(folder) + name).c_str());
  }
  if (redraw_all_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
  }
  redraw_all_ = false;
}

// The border, then the picture in its 4:3 area, into the renderer's back buffer.
void SdlWindow::draw_frame() {
  const uint32_t border = picture_.border;
  SDL_SetRenderDrawColor(renderer_, (border >> 16) & 0xFF, (border >> 8) & 0xFF, border & 0xFF, 0xFF);
  SDL_RenderClear(renderer_);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const ViewRect r = display_rect(width, height);
  if (texture_ != nullptr) scale_into(SDL_Rect{r.x, r.y, r.w, r.h});
}

// Sharp bilinear: whole pixels into a texture as large as whole factors allow, then that texture
// smoothed into the target, so rows stay even and only the remainder is soft. Without render
// targets the picture is drawn with crisp pixels.
void SdlWindow::scale_into(const SDL_Rect& target) {
  const WholeFactors f = whole_factors(texture_width_, texture_height_, ViewRect{0, 0, target.w, target.h});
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
  std::error_code ec;
  const std::string folder = capture_folder(std::filesystem::current_path(ec).string(), host::drive_roots(),
                                            std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  const std::string path = next_capture_path(folder);
  std::string message;
  if (path.empty() || !host::write_picture_png(aspect_correct_screenshot(picture_), path)) {
    message = "cannot write a screenshot into " + folder;
  } else {
    message = "screenshot saved to " + path;
  }
  std::fprintf(stderr, "pc: %s\n", message.c_str());
  SDL_SetWindowTitle(window_, (window_title() + " - " + message).c_str());
  title_reset_at_ = std::max<int64_t>(1, static_cast<int64_t>(SDL_GetTicks64()) + kTitleMessageMs);
}

// Recordings go where the screenshots go.
void SdlWindow::toggle_recording() {
  std::string path;
  if (!host::recording()) {
    std::error_code ec;
    const std::string folder = capture_folder(std::filesystem::current_path(ec).string(), host::drive_roots(),
                                              std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    path = next_capture_path(folder, ".gif");
    if (path.empty()) {
      std::fprintf(stderr, "pc: cannot record into %s\n", folder.c_str());
      return;
    }
    std::fprintf(stderr, "pc: recording the screen into %s\n", path.c_str());
  }
  host::toggle_recording(path);
}

// The window's own title says what is on that a key turns off: recording (named by the key that
// started it, else by the one every desktop leaves to programs) and the mouse capture.
std::string SdlWindow::window_title() const {
  std::string title = kWindowTitle;
  if (title_says_recording_) title += " - recording (" + record_key_ + " stops)";
  if (captured_) title += " - mouse captured (Ctrl+F10 releases)";
  return title;
}

void SdlWindow::show_title() {
  if (title_reset_at_ == 0) SDL_SetWindowTitle(window_, window_title().c_str());
}

void SdlWindow::show_recording_in_title() {
  const bool recording = host::recording();
  if (recording == title_says_recording_) return;
  title_says_recording_ = recording;
  show_title();
}

void SdlWindow::restore_title_when_due(int64_t now) {
  if (title_reset_at_ == 0 || now < title_reset_at_) return;
  SDL_SetWindowTitle(window_, window_title().c_str());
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
  if (renderer_ != nullptr) SDL_RenderSetViewport(renderer_, nullptr);
  redraw_all_ = true;
  present();
}

void SdlWindow::set_capture(bool on) {
  if (on && !captured_) {
    host::mouse_position(mouse_x_, mouse_y_);
  }
  captured_ = on && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
  if (!captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  // The title follows once the events at hand are handled: a title changed between a click and
  // the next ones can lose one of them on a slow machine.
  title_stale_ = true;
}

void SdlWindow::write_capture(const char* path) {
  if (renderer_ == nullptr) {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    Picture shot;
    shot.width = surface->w;
    shot.height = surface->h;
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
      const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                           static_cast<size_t>(y) * surface->pitch);
      for (int x = 0; x < shot.width; ++x)
        shot.pixels[static_cast<size_t>(y) * shot.width + x] = line[x] | 0xFF000000u;
    }
    if (!host::write_picture_png(shot, path))
      std::fprintf(stderr, "pc: cannot write the window capture %s\n", path);
    return;
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  Picture shot;
  shot.width = width;
  shot.height = height;
  shot.pixels.resize(static_cast<size_t>(width) * height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot.pixels.data(), width * 4) !=
          0 ||
      !host::write_picture_png(shot, path)) {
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
      host::push_key(action.word);
      break;
    case SdlKeyAction::Kind::brk:
      host::press_break();
      break;
    case SdlKeyAction::Kind::fullscreen:
      if (key.repeat == 0) toggle_fullscreen();
      break;
    case SdlKeyAction::Kind::screenshot:
      if (key.repeat == 0) take_screenshot();
      break;
    case SdlKeyAction::Kind::record:
      if (key.repeat == 0) {
        if (!host::recording())
          record_key_ = (key.keysym.mod & KMOD_SHIFT) ? "Ctrl+Alt+Shift+F5" : "Ctrl+Alt+F5";
        toggle_recording();
      }
      break;
    case SdlKeyAction::Kind::quit:
      host::request_quit(130);
      break;
    case SdlKeyAction::Kind::capture:
      if (key.repeat == 0) set_capture(!captured_);
      break;
    case SdlKeyAction::Kind::none:
      break;
  }
}

void SdlWindow::handle_mouse_motion(const SDL_MouseMotionEvent& motion) {
  const host::MouseRange mouse = host::mouse_range();
  const int range_x = std::max(1, mouse.max_x - mouse.min_x + 1);
  const int range_y = std::max(1, mouse.max_y - mouse.min_y + 1);
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const ViewRect r = display_rect(width, height);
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
  host::move_mouse(mouse_x_, mouse_y_);
}

void SdlWindow::handle_mouse_button(const SDL_MouseButtonEvent& button) {
  const int index = button.button == SDL_BUTTON_LEFT ? 0 : button.button == SDL_BUTTON_RIGHT ? 1 : -1;
  if (index < 0) return;
  if (!captured_ && button.state == SDL_PRESSED) {
    // The click that captures the mouse is the window's, not the program's.
    set_capture(true);
    if (captured_) return;
  }
  host::press_mouse(index, button.state == SDL_PRESSED);
}

void SdlWindow::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (!quit_requested_) host::request_quit(130);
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
      for (uint16_t word : sdl_text_key_words(event.text.text)) host::push_key(word);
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
        if (renderer_ != nullptr) SDL_RenderSetViewport(renderer_, nullptr);
        redraw_all_ = true;
        present();
      }
      break;
    default:
      break;
  }
}

void SdlWindow::run(const std::atomic<bool>& finished) {
  SdlSound sound;
  frontend_ready();
  uint32_t beeps_heard = 0;  // the machine started with the front end: every beep is its to sound
  int still_frames = 0;
  const int frame_ms = frame_interval_ms();
  // While the picture is still, the window sleeps until the watch says the program moved it.
  const uint32_t woken = SDL_RegisterEvents(1);
  ChangeWatch watch([woken] {
    SDL_Event wake{};
    wake.type = woken;
    SDL_PushEvent(&wake);
  });
  for (;;) {
    const uint32_t wake_count = host::frame_wake_count();  // before the look at `finished`
    const bool done = finished.load();
    const uint64_t seen = changes_;
    if (picture_changed()) {
      host::render_frame(picture_);
      have_picture_ = true;
      update_texture();
      present();
      // The blink alone (the low half of the count) is no sign that the picture is moving.
      if ((changes_ >> 32) != (seen >> 32)) still_frames = 0;
    } else {
      still_frames = std::min(still_frames + 1, kStillAfterFrames);
    }
    show_recording_in_title();
    if (title_stale_) {
      title_stale_ = false;
      show_title();
    }
    const uint32_t beeps = host::beeps();
    if (beeps != beeps_heard) {
      sound.beep();
      beeps_heard = beeps;
    }
    sound.open_if_playing();
    if (done) break;
    const auto now = static_cast<int64_t>(SDL_GetTicks64());
    restore_title_when_due(now);

    int timeout = frame_ms;
    if (still_frames >= kStillAfterFrames && woken != static_cast<uint32_t>(-1)) {
      watch.arm(changes_, beeps_heard, wake_count);
      timeout = host::clock_is_virtual() ? kStillWaitMs : kNoTimeout;
    }
    const auto at_most = [&timeout](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
    if (const int blink = host::next_blink_ms(host::Blink::cells_and_cursor); blink >= 0) at_most(blink);
    if (title_reset_at_ != 0) at_most(static_cast<int>(std::max<int64_t>(1, title_reset_at_ - now)));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout < 0 ? kNoTimeout : std::max(timeout, 1)) != 0) {
      bool input = false;
      do {
        if (event.type == woken) continue;  // the picture moved: rendered at the top
        handle(event);
        input = true;
      } while (SDL_PollEvent(&event) != 0);
      if (input) still_frames = 0;  // input is likely to change the picture soon
    }
  }
  if (const char* capture = std::getenv(kCaptureVariable); capture != nullptr && *capture != '\0') {
    if (renderer_ == nullptr) {
      write_capture(capture);
    } else {
      // Read back before presenting: after a present the back buffer holds no defined frame.
      draw_frame();
      write_capture(capture);
      SDL_RenderPresent(renderer_);
    }
  }
}

// SIGINT and SIGTERM are the launcher's (quit_signals.h), not turned into a window close.
void keep_signals_from_sdl() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

}  // namespace

}  // namespace pc

// The module's entry points, looked up by the launcher when it opens the window (sdl_module.cpp).
extern "C" bool bh_sdl_display_available() {
  pc::keep_signals_from_sdl();
  // Kept open when it works: the window comes next, and opening it then, while the program
  // starts, would race the program's child processes for libdbus's start-up pipe.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // With no display SDL falls back to drivers that show nothing; only asked for by name are they
  // a window.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || std::strcmp(asked, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display to open it on (DISPLAY and WAYLAND_DISPLAY name none that SDL can reach)");
    return false;
  }
  return true;
}

extern "C" const char* bh_sdl_display_error() {
  return SDL_GetError();
}

extern "C" void bh_run_sdl_frontend(const std::atomic<bool>* finished) {
  using namespace pc;
  keep_signals_from_sdl();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "pc: cannot open a window: %s\n", SDL_GetError());
    host::request_quit(2);
    frontend_ready();
    run_none_frontend(*finished);
    return;
  }
  {
    SdlWindow window;
    if (window.open()) {
      window.run(*finished);
    } else {
      // Nobody would see the machine: it ends, as a launcher that cannot start its window does.
      const char* why = SDL_GetError();
      std::fprintf(stderr, "pc: cannot open a window: %s\n", *why != '\0' ? why : "SDL gives no reason");
      host::request_quit(2);
      frontend_ready();
      run_none_frontend(*finished);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

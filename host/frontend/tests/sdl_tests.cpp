// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/frontend/display_shape.h"
#include "host/frontend/sdl_audio.h"
#include "host/frontend/sdl_keys.h"
#include "host/frontend/sdl_scale.h"
#include "tests/support/wait_for.h"

namespace pc {
namespace {

// xvfb-run looking for a free display from a number of this test process's own: tests that start
// their virtual displays at the same moment would otherwise race for the same one.
std::string xvfb_run() {
  return "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) + " ";
}

TEST(SdlView, FourToThreeLetterboxedInTheWindow) {
  const struct {
    int window_w, window_h;
    ViewRect expected;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},   {1000, 600, {100, 0, 800, 600}},
      {800, 800, {0, 100, 800, 600}}, {1920, 1080, {240, 0, 1440, 1080}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const ViewRect r = display_rect(c.window_w, c.window_h);
    EXPECT_EQ(r.x, c.expected.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(r.y, c.expected.y) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(r.w, c.expected.w) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(r.h, c.expected.h) << c.window_w << "x" << c.window_h;
  }
}

TEST(SdlView, ScreenshotsAreUpscaledToFourToThree) {
  const struct {
    int w, h, out_w, out_h;
  } sizes[] = {{320, 200, 1280, 960},
               {640, 350, 1280, 960},
               {720, 400, 1440, 1080},
               {640, 480, 1280, 960},
               {1024, 768, 2048, 1536}};
  for (const auto& s : sizes) {
    Picture p;
    p.width = s.w;
    p.height = s.h;
    p.pixels.resize(static_cast<size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x)
        p.pixels[static_cast<size_t>(y) * s.w + x] = static_cast<uint32_t>(y << 12 | x);
    }
    const Picture out = aspect_correct_screenshot(p);
    ASSERT_EQ(out.width, s.out_w);
    ASSERT_EQ(out.height, s.out_h);
    // Whole pixels across; the rows cover the picture from its first to its last line.
    const int factor = s.out_w / s.w;
    EXPECT_EQ(out.pixels[static_cast<size_t>(factor)], p.pixels[1]);
    EXPECT_EQ(out.pixels[static_cast<size_t>(factor - 1)], p.pixels[0]);
    EXPECT_EQ(out.pixels.back(), p.pixels.back());
    EXPECT_EQ(out.pixels[static_cast<size_t>(out.height / 2) * out.width],
              p.pixels[static_cast<size_t>(s.h / 2) * s.w]);
  }
}

TEST(SdlView, CapturesAreNumberedInACapturesFolder) {
  const auto dir = std::filesystem::temp_directory_path() / ("bh_captures_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string first = next_capture_path((dir / "captures").string());
  EXPECT_EQ(first, (dir / "captures" / "bh05_0001.png").string());
  std::ofstream(first) << "x";
  EXPECT_EQ(next_capture_path((dir / "captures").string()), (dir / "captures" / "bh05_0002.png").string());
  std::filesystem::remove_all(dir);
}

TEST(SdlView, CapturesGoOutsideEveryDrive) {
  struct Case {
    const char* start;
    std::vector<std::string> drives;
    const char* xdg;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/work/issue", {"/work/issue/disk"}, nullptr, "/home/u", "/work/issue/captures"},
      {"/work/issue", {"/work/issue"}, nullptr, "/home/u", "/home/u/.local/share/byte-herald/captures"},
      {"/work/issue", {"/work"}, "/data", "/home/u", "/data/byte-herald/captures"},
      {"/work/issue", {"/work/iss"}, nullptr, "/home/u", "/work/issue/captures"},  // a name's prefix only
      {"/work/issue",
       {"/elsewhere", "/work/issue/"},
       "relative",
       "/home/u",
       "/home/u/.local/share/byte-herald/captures"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(capture_folder(c.start, c.drives, c.xdg, c.home), c.folder) << c.start;
}

TEST(SdlView, SharpBilinearEnlargesByWholeFactorsFirst) {
  struct Case {
    int w, h, area_w, area_h, fx, fy;
  };
  const Case cases[] = {
      {720, 400, 960, 720, 1, 1},   {720, 400, 1440, 1080, 2, 2}, {320, 200, 960, 720, 3, 3},
      {640, 480, 1920, 1440, 3, 3}, {640, 350, 960, 720, 1, 2},   {1024, 768, 800, 600, 1, 1},
  };
  for (const Case& c : cases) {
    const WholeFactors f = whole_factors(c.w, c.h, ViewRect{0, 0, c.area_w, c.area_h});
    EXPECT_EQ(f.x, c.fx) << c.w << "x" << c.h << " in " << c.area_w;
    EXPECT_EQ(f.y, c.fy) << c.w << "x" << c.h << " in " << c.area_w;
  }
}

TEST(SdlScale, LinearTapsSampleTheEnlargedLinesAtTheirCentres) {
  struct Case {
    int source, factor, target, line;
    ScaleTap expected;
  };
  const Case cases[] = {
      {2, 3, 6, 4, {1, 1, 0}},        // whole factors only: crisp
      {2, 1, 3, 1, {0, 1, 128}},      // half way between the two lines
      {2, 1, 3, 2, {1, 1, 0}},        // past the last line's centre: the edge holds
      {2, 1, 3, 0, {0, 0, 0}},        // before the first's
      {200, 3, 720, 1, {0, 0, 0}},    // inside one enlarged row
      {200, 3, 720, 3, {0, 1, 107}},  // across two of them
      {200, 3, 720, 719, {199, 199, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<ScaleTap> taps = scale_taps(c.source, c.factor, c.target);
    ASSERT_EQ(static_cast<int>(taps.size()), c.target);
    const ScaleTap& t = taps[static_cast<size_t>(c.line)];
    EXPECT_EQ(t.first, c.expected.first) << c.source << " to " << c.target << " line " << c.line;
    EXPECT_EQ(t.second, c.expected.second) << c.source << " to " << c.target << " line " << c.line;
    EXPECT_EQ(t.weight, c.expected.weight) << c.source << " to " << c.target << " line " << c.line;
  }
}

// Redrawing only the rows a change reaches leaves the window as drawing everything would.
TEST(SdlScale, AChangedBandDrawsAsTheWholePicture) {
  struct Case {
    int w, h, area_w, area_h, first_row, end_row;
  };
  const Case cases[] = {
      {320, 200, 960, 720, 50, 58}, {720, 400, 933, 700, 16, 32}, {640, 480, 640, 480, 0, 1}};
  for (const Case& c : cases) {
    Picture before;
    before.width = c.w;
    before.height = c.h;
    for (int i = 0; i < c.w * c.h; ++i)
      before.pixels.push_back(0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u >> 8));
    Picture after = before;
    for (int y = c.first_row; y < c.end_row; ++y)
      after.pixels[static_cast<size_t>(y) * c.w + 7] ^= 0x00FFFFFFu;
    const std::vector<RowBand> bands = changed_bands(before, after);
    ASSERT_EQ(bands, (std::vector<RowBand>{{c.first_row, c.end_row}})) << c.w << "x" << c.h;
    const int first_row = c.first_row, end_row = c.end_row;

    SharpScaler scaler;
    scaler.prepare(c.w, c.h, c.area_w, c.area_h);
    std::vector<uint32_t> band(static_cast<size_t>(c.area_w) * c.area_h), whole(band.size());
    scaler.draw_rows(before, 0, c.area_h, band.data(), c.area_w);
    const std::vector<uint32_t> old = band;
    int first = 0, end = 0;
    scaler.output_rows(first_row, end_row, first, end);
    scaler.draw_rows(after, first, end, band.data(), c.area_w);
    scaler.draw_rows(after, 0, c.area_h, whole.data(), c.area_w);
    EXPECT_EQ(band, whole) << c.w << "x" << c.h;
    EXPECT_LT(end - first, c.area_h / 4) << c.w << "x" << c.h;
    EXPECT_NE(old, whole) << c.w << "x" << c.h;
    // The top row lies on the picture's first: its crisp columns show the picture's own pixels.
    const WholeFactors f = whole_factors(c.w, c.h, ViewRect{0, 0, c.area_w, c.area_h});
    const std::vector<ScaleTap> columns = scale_taps(c.w, f.x, c.area_w);
    for (int x = 0; x < c.area_w; ++x) {
      const ScaleTap& t = columns[static_cast<size_t>(x)];
      if (t.weight != 0) continue;
      ASSERT_EQ(whole[static_cast<size_t>(x)], after.pixels[static_cast<size_t>(t.first)]) << x;
    }
  }
  // Rows a few apart make one band, rows further apart bands of their own; a new size is all new.
  Picture a;
  a.width = 1;
  a.height = 20;
  a.pixels.assign(20, 0);
  Picture b = a;
  for (int y : {1, 4, 5, 12}) b.pixels[static_cast<size_t>(y)] = 1;
  EXPECT_EQ(changed_bands(a, b), (std::vector<RowBand>{{1, 6}, {12, 13}}));
  EXPECT_TRUE(changed_bands(b, b).empty());
  Picture c = a;
  c.height = 10;
  c.pixels.resize(10);
  EXPECT_EQ(changed_bands(a, c), (std::vector<RowBand>{{0, 10}}));
}

TEST(SdlKeys, ScanCodesHotkeysAndWhatPassesThrough) {
  using K = SdlKeyAction::Kind;
  const struct {
    SDL_Scancode scancode;
    uint16_t mods;
    K kind;
    uint16_t word;
  } cases[] = {
      {SDL_SCANCODE_UP, 0, K::key, 0x4800},
      {SDL_SCANCODE_F10, KMOD_LALT, K::key, 0x7100},    // Alt+F10 is the program's
      {SDL_SCANCODE_HOME, KMOD_LCTRL, K::key, 0x7700},  // and so is Ctrl+Home
      {SDL_SCANCODE_F9, KMOD_LALT, K::key, 0x7000},
      {SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LSHIFT, K::key, 0x6200},
      {SDL_SCANCODE_F5, KMOD_LCTRL, K::screenshot, 0},
      {SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LALT, K::record, 0},
      {SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LSHIFT | KMOD_RALT, K::record, 0},
      {SDL_SCANCODE_F9, KMOD_RCTRL, K::quit, 0},
      {SDL_SCANCODE_F10, KMOD_LCTRL, K::capture, 0},
      {SDL_SCANCODE_RETURN, KMOD_LALT, K::fullscreen, 0},
      {SDL_SCANCODE_RETURN, 0, K::key, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, 0, K::key, 0x1C0D},
      {SDL_SCANCODE_ESCAPE, 0, K::key, 0x011B},
      {SDL_SCANCODE_BACKSPACE, 0, K::key, 0x0E08},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, K::key, 0x0F00},
      {SDL_SCANCODE_F12, 0, K::key, 0x8600},
      {SDL_SCANCODE_A, 0, K::none, 0},  // its character comes as text
      {SDL_SCANCODE_SPACE, 0, K::none, 0},
      {SDL_SCANCODE_A, KMOD_LCTRL, K::key, 0x1E01},
      {SDL_SCANCODE_C, KMOD_LCTRL, K::key, 0x2E03},
      {SDL_SCANCODE_X, KMOD_LALT, K::key, 0x2D00},
      {SDL_SCANCODE_1, KMOD_LALT, K::key, 0x7800},
      {SDL_SCANCODE_Q, KMOD_RALT, K::none, 0},  // AltGr types a character
      {SDL_SCANCODE_PAUSE, KMOD_LCTRL, K::brk, 0},
      {SDL_SCANCODE_KP_8, 0, K::key, 0x4800},
      {SDL_SCANCODE_KP_8, KMOD_NUM, K::none, 0},
  };
  for (const auto& c : cases) {
    const SdlKeyAction a = sdl_key_action(c.scancode, c.mods);
    EXPECT_EQ(a.kind, c.kind) << SDL_GetScancodeName(c.scancode) << " mods " << std::hex << c.mods;
    if (c.kind == K::key) {
      EXPECT_EQ(a.word, c.word) << SDL_GetScancodeName(c.scancode) << " gave " << a.word;
    }
  }
}

TEST(SdlKeys, TextInCodePage437) {
  const auto words = sdl_text_key_words("a\xC3\xA9\xE2\x82\xAC!");  // a, é, € (not in 437), !
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], 0x1E61);
  EXPECT_EQ(words[1] & 0xFF, 0x82);
  EXPECT_EQ(words[2], 0x0221);
}

TEST(SdlAudio, SquareWaveOfTheBeep) {
  const auto tone = square_tone(896, 150, 44100);
  ASSERT_EQ(tone.size(), 6615u);
  int changes = 0;
  for (size_t i = 1; i < tone.size(); ++i) changes += (tone[i] > 0) != (tone[i - 1] > 0);
  EXPECT_NEAR(changes, 2 * 896 * 0.15, 2);
  for (int16_t s : tone) ASSERT_TRUE(s == 6000 || s == -6000);
}

// No audio device, and no session bus: without an address libdbus would start one through a pipe
// that a child program started meanwhile inherits, and SDL would wait for that pipe to close. No
// leak report in the sanitizer build: the graphics drivers SDL loads and unloads leave allocations
// of their own that LeakSanitizer cannot attribute.
constexpr const char* kQuietEnvironment =
    "SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent ASAN_OPTIONS=detect_leaks=0";

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool read_png(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_BGRA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return false;
  for (auto& p : image.pixels) p &= 0xFFFFFF;
  return true;
}

// The launcher in a window on a virtual X display: the still 640x480 planar picture must reach
// the window as the renderer made it.
TEST(SdlWindow, PlanarPictureReachesTheWindow) {
  const char* bin = std::getenv("BH_BIN");
  if (bin == nullptr || !std::filesystem::exists(std::string(bin) + "/frontend_picture")) {
    GTEST_SKIP() << "pc and frontend_picture are not built";
  }
  const char* display = std::getenv("DISPLAY");
  const bool have_display = display != nullptr && *display != '\0';
  if (!have_display && std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no X display";
  const auto dir = std::filesystem::temp_directory_path() / ("bh_sdl_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "tape") << "wait:300ms Esc\n";
  const std::string d = dir.string();
  const std::string command = std::string(have_display ? "" : xvfb_run() + "-s '-screen 0 1280x1024x24' ") +
                              "env " + kQuietEnvironment + " BH_SDL_CAPTURE=" + d +
                              "/window.png timeout 60 " + bin + "/pc --display=sdl --keys=" + d +
                              "/tape --shot-on-exit=" + d + "/renderer.png " + bin + "/frontend_picture > " +
                              d + "/out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  Image window, renderer;
  ASSERT_TRUE(read_png(d + "/window.png", window));
  ASSERT_TRUE(read_png(d + "/renderer.png", renderer));
  ASSERT_EQ(renderer.width, 640);
  ASSERT_EQ(renderer.height, 480);
  // The sixteen colours left to right above, right to left below.
  EXPECT_EQ(renderer.at(20, 100), 0x000000u);
  EXPECT_EQ(renderer.at(60, 100), 0x0000AAu);
  EXPECT_EQ(renderer.at(260, 100), 0xAA5500u);
  EXPECT_EQ(renderer.at(620, 100), 0xFFFFFFu);
  EXPECT_EQ(renderer.at(20, 400), 0xFFFFFFu);
  EXPECT_EQ(renderer.at(580, 400), 0x0000AAu);

  // The window shows it in the largest 4:3 area, every bar where the picture has it.
  const ViewRect r = display_rect(window.width, window.height);
  ASSERT_GT(r.w, 0);
  for (int bar = 0; bar < 16; ++bar) {
    for (int row : {120, 360}) {
      const int px = bar * 40 + 20;
      const int wx = r.x + px * r.w / 640, wy = r.y + row * r.h / 480;
      EXPECT_EQ(window.at(wx, wy), renderer.at(px, row)) << "bar " << bar << " row " << row;
    }
  }
  std::filesystem::remove_all(dir);
}

// Keys typed into the window (xdotool on a virtual X display) reach the demonstration program once
// each, the hotkey for a screenshot is the window's, and Alt+F10 is the program's.
TEST(SdlWindow, KeysReachTheProgramAndCtrlF5TakesAScreenshot) {
  const char* bin = std::getenv("BH_BIN");
  if (bin == nullptr || !std::filesystem::exists(std::string(bin) + "/demo"))
    GTEST_SKIP() << "demo is not built";
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no xvfb-run or xdotool";
  }
  const auto dir = std::filesystem::temp_directory_path() / ("bh_sdl_keys_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string d = dir.string();
  std::ofstream(dir / "run.sh")
      << bh_test::kShellWaitFor << "cd " << d << "\n"
      << "env " << kQuietEnvironment << " XDG_DATA_HOME=" << d << "/data BH_SDL_CAPTURE=" << d
      << "/window.png timeout 60 " << bin << "/pc --display=sdl --text-on-exit=" << d << "/text.txt " << bin
      << "/demo &\n"
      << "pc=$!\n"
      << "win=$(timeout 20 xdotool search --sync --name 'Byte Herald 05' | head -1)\n"
      << "xdotool windowfocus --sync $win; xdotool windowsize --sync $win 1200 700\n"
      // Keys reach the window in the order typed; the title says where the screenshot went, for
      // a few seconds, once the window has taken it.
      << "xdotool key Up a ctrl+F5\n"
      << "wait_for 60 sh -c \"xdotool getwindowname $win > title.txt; grep -q saved title.txt\"\n"
      << "xdotool key alt+F10 Escape\n"
      << "wait $pc; echo $? > exit_code\n";
  const std::string command =
      xvfb_run() + "-s '-screen 0 1280x1024x24' sh " + d + "/run.sh > " + d + "/out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream code_in(dir / "exit_code");
  std::string code;
  code_in >> code;
  EXPECT_EQ(code, "3");
  std::ifstream text_in(dir / "text.txt");
  std::stringstream text;
  text << text_in.rdbuf();
  EXPECT_NE(text.str().find("key word 7100"), std::string::npos) << text.str();
  // Up, a, Alt+F10 and Esc: Ctrl+F5 was the window's, and "a" came once (not as key and text).
  EXPECT_NE(text.str().find("Goodbye after 4 keys."), std::string::npos) << text.str();
  // C: is the folder pc started in, so the screenshot went to the user's data folder, and the
  // title and standard error said so.
  const std::string saved = d + "/data/byte-herald/captures/bh05_0001.png";
  EXPECT_FALSE(std::filesystem::exists(dir / "captures"));
  std::ifstream title_in(dir / "title.txt");
  std::string title;
  std::getline(title_in, title);
  EXPECT_EQ(title, "Byte Herald 05 - screenshot saved to " + saved);
  std::ifstream out_in(dir / "out.txt");
  std::stringstream out;
  out << out_in.rdbuf();
  EXPECT_NE(out.str().find("pc: screenshot saved to " + saved), std::string::npos) << out.str();
  Image shot;
  ASSERT_TRUE(read_png(saved, shot));
  EXPECT_EQ(shot.width, 1440);  // 720x400 text at 4:3
  EXPECT_EQ(shot.height, 1080);
  // The resized window: the text screen in its 4:3 area, the rest in the border colour.
  Image window;
  ASSERT_TRUE(read_png(d + "/window.png", window));
  ASSERT_EQ(window.width, 1200);
  ASSERT_EQ(window.height, 700);
  const ViewRect r = display_rect(1200, 700);
  EXPECT_GT(r.x, 100);
  EXPECT_EQ(window.at(r.x / 2, 350), 0x000000u);
  EXPECT_EQ(window.at(r.x + 20 * r.w / 720, r.y + 1 * r.h / 400), 0x0000AAu);  // the title's blue
  std::filesystem::remove_all(dir);
}

// The first click into the window captures the mouse and is the window's; later clicks reach the
// program's mouse driver.
TEST(SdlWindow, MouseClicksAfterTheCapturingOne) {
  const char* bin = std::getenv("BH_BIN");
  if (bin == nullptr || !std::filesystem::exists(std::string(bin) + "/frontend_picture")) {
    GTEST_SKIP() << "frontend_picture is not built";
  }
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no xvfb-run or xdotool";
  }
  const auto dir = std::filesystem::temp_directory_path() / ("bh_sdl_mouse_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string d = dir.string();
  std::ofstream(dir / "run.sh")
      << bh_test::kShellWaitFor << "cd " << d << "\n"
      << "env " << kQuietEnvironment << " timeout 60 " << bin << "/pc --display=sdl " << bin
      << "/frontend_picture mouse &\n"
      << "pc=$!\n"
      << "win=$(timeout 20 xdotool search --sync --name 'Byte Herald 05' | head -1)\n"
      << "xdotool windowfocus --sync $win\n"
      // The program has reset its mouse driver once READY is there; the clicks reach the window in
      // order: the first captures, the others are the program's.
      << "wait_for 60 sh -c 'ls | grep -qix ready'\n"
      << "xdotool mousemove --sync --window $win 100 100 click 1\n"
      // As a person sees it in the title: the capture has taken hold (the pointer grabbed) before
      // the program's clicks.
      << "wait_for 60 sh -c \"xdotool getwindowname $win | grep -q 'mouse captured'\"\n"
      << "xdotool click 1 click 3 click 1\n"
      << "xdotool key ctrl+F10 Escape\n"
      << "wait $pc; echo $? > exit_code\n";
  const std::string command =
      xvfb_run() + "-s '-screen 0 1280x1024x24' sh " + d + "/run.sh > " + d + "/out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream code_in(dir / "exit_code");
  std::string code;
  code_in >> code;
  EXPECT_EQ(code, "12");  // two left presses and one right after the capturing click
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pc

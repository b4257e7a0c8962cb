// SPDX-License-Identifier: MIT
// The intro "SGZ30.exe": what the encoder made of it, what the player shows of it
// headless (every retrace, in virtual time) and in the window on a virtual X display (every frame
// the window presented), compared with the encoder's own frames.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "disk/intro/intro_animation.h"
#include "tests/animplay/player_run.h"
#include "tests/support/wait_for.h"

namespace {

using animplay_e2e::Shown;
using bh_test::PcRun;
using bh_test::ScratchDir;

const std::vector<lpf::Frame>& frames() {
  static const std::vector<lpf::Frame> f = intro::intro_frames();
  return f;
}

TEST(Intro, TenSecondsOfSeveralPagesWithEveryCodeAndAValidLastDelta) {
  const lpf::FileOptions o = intro::intro_options();
  formats::CodeCounts counts;
  const lpf::Bytes file = lpf::encode_animation(frames(), o, &counts);
  EXPECT_GE(static_cast<double>(frames().size()) / static_cast<double>(o.frames_per_second), 10.0);
  EXPECT_TRUE(o.has_last_delta && o.last_delta_valid);
  EXPECT_GT(counts.dump, 0);
  EXPECT_GT(counts.long_dump, 0);
  EXPECT_GT(counts.short_run, 0);
  EXPECT_GT(counts.long_run, 0);
  EXPECT_GT(counts.short_skip, 0);
  EXPECT_GT(counts.long_skip, 0);
  const int pages = file[6] | file[7] << 8;
  EXPECT_GT(pages, 10) << "more pages than the player has slots";
  EXPECT_FALSE(o.cycles.empty());
  // The file on the disk is the one the encoder makes.
  std::ifstream disk(bh_test::disk_dir() + "/SGZ30.exe", std::ios::binary);
  const std::string on_disk((std::istreambuf_iterator<char>(disk)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(on_disk == std::string(file.begin(), file.end()));
}

// Played once, headless: at every retrace a whole frame of the encoder, all of them in order, then
// the last one stays while the program ends.
TEST(Intro, PlaysEveryFrameInOrderAtSeventyFramesASecond) {
  ScratchDir dir("animplay-intro");
  std::filesystem::copy_file(bh_test::disk_dir() + "/SGZ30.exe", dir.file("SGZ30.exe"));
  const PcRun run = animplay_e2e::play(dir, "wait:20s", {"SGZ30.exe"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::map<uint64_t, int> index;
  for (std::size_t k = 0; k < frames().size(); ++k)
    index[animplay_e2e::picture_hash(frames()[k])] = static_cast<int>(k);
  std::vector<int> seq;
  std::vector<uint64_t> at;
  uint64_t last = 0;
  for (const Shown& s : animplay_e2e::shown_pictures(dir.read("log"))) {
    if (s.pixels == last) continue;
    last = s.pixels;
    const auto it = index.find(s.pixels);
    if (it != index.end()) {
      seq.push_back(it->second);
      at.push_back(s.ms);
    }
  }
  // (The last frame is drawn, and the program ends before the next retrace shows it.)
  ASSERT_GE(seq.size(), frames().size() - 1);
  for (std::size_t i = 0; i < seq.size(); ++i) ASSERT_EQ(seq[i], static_cast<int>(i));
  EXPECT_NEAR(static_cast<double>(at.back() - at[1]), static_cast<double>(frames().size() - 2) * 1000.0 / 70,
              15.0);
}

// Where the window shows the picture: its largest 4:3 area, centred.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};
Area picture_area(int width, int height) {
  Area r;
  r.w = std::min(width, height * 4 / 3);
  r.h = std::min(height, r.w * 3 / 4);
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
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

// A palette component as the DAC keeps it and the window shows it.
uint32_t shown(uint8_t c) {
  const uint32_t v = c / 4u;
  return (v << 2) | (v >> 4);
}

uint32_t colour_of(const lpf::Rgb& c) {
  return shown(c.r) << 16 | shown(c.g) << 8 | shown(c.b);
}

// Whether the window's picture is frame k: every pixel in the colour of its index, or for an index
// of a cycled range, in one of that range's colours.
struct Matcher {
  std::vector<uint32_t> colour;  // of each index
  std::vector<int> range;        // the cycled range of each index, or -1
  std::vector<std::vector<uint32_t>> range_colours;

  Matcher() : colour(256), range(256, -1) {
    const lpf::FileOptions o = intro::intro_options();
    for (int i = 0; i < 256; ++i) colour[i] = colour_of(o.palette[i]);
    for (std::size_t r = 0; r < o.cycles.size(); ++r) {
      range_colours.emplace_back();
      for (int i = o.cycles[r].low; i <= o.cycles[r].high; ++i) {
        range[i] = static_cast<int>(r);
        range_colours.back().push_back(colour[i]);
      }
    }
  }

  int mismatches(const std::vector<uint32_t>& picture, const lpf::Frame& frame, int limit) const {
    int bad = 0;
    for (std::size_t i = 0; i < picture.size() && bad <= limit; ++i) {
      const uint8_t v = frame[i];
      if (range[v] < 0) {
        bad += picture[i] != colour[v];
      } else {
        const auto& c = range_colours[range[v]];
        bad += std::find(c.begin(), c.end(), picture[i]) == c.end();
      }
    }
    return bad;
  }
};

TEST(Intro, TheWindowShowsTheEncodersFrames) {
  const char* display = std::getenv("DISPLAY");
  const bool have_display = display != nullptr && *display != '\0';
  if (!have_display && std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no X display";
  ScratchDir dir("animplay-intro-window");
  std::filesystem::create_directories(dir.file("frames"));
  // The window presents as many frames as the host lets it: the run is ended once it has shown
  // 40 (or after two minutes), however busy the host is.
  dir.write("run.sh",
            "env SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "
            "ASAN_OPTIONS=detect_leaks=0 BH_SDL_FRAMES=" +
                dir.file("frames") + " " + bh_test::bin_dir() +
                "/pc --display=sdl --adapter=vga --timeout=120 --drive=C:" + bh_test::disk_dir() + " " +
                bh_test::bin_dir() + "/animplay -l SGZ30.exe > " + dir.file("out.txt") +
                " 2>&1 &\necho $! > " + dir.file("pid") + "\nwait\n");
  const std::string command = std::string(have_display ? "" : "xvfb-run -a -s '-screen 0 1280x1024x24' ") +
                              "sh " + dir.file("run.sh") + " &";
  std::system(command.c_str());
  const bool enough =
      bh_test::wait_for([&] { return std::filesystem::exists(dir.file("frames/window_00040.png")); }, 120);
  bh_test::wait_for([&] { return std::filesystem::exists(dir.file("pid")); });
  const std::string text = dir.read("pid");
  const pid_t pid = text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
  if (pid > 0) kill(pid, SIGTERM);
  // The launcher's shell reaps it at once: gone, it can be signalled no more.
  bh_test::wait_for([&] { return pid <= 0 || kill(pid, 0) != 0; });
  EXPECT_TRUE(enough) << dir.read("out.txt");

  const Matcher matcher;
  int captured = 0, graphics = 0, matched = 0, previous = -1, out_of_order = 0;
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/window_%05d.png", n);
    Image window;
    if (!read_png(dir.file("frames") + name, window)) break;
    ++captured;
    const Area r = picture_area(window.width, window.height);
    std::vector<uint32_t> picture(lpf::kFrameBytes);
    bool all_black = true;
    for (int y = 0; y < lpf::kHeight; ++y) {
      for (int x = 0; x < lpf::kWidth; ++x) {
        const int wx = r.x + (2 * x + 1) * r.w / (2 * lpf::kWidth),
                  wy = r.y + (2 * y + 1) * r.h / (2 * lpf::kHeight);
        picture[static_cast<size_t>(y) * lpf::kWidth + x] =
            window.pixels[static_cast<size_t>(wy) * window.width + wx];
        all_black = all_black && picture[static_cast<size_t>(y) * lpf::kWidth + x] == 0;
      }
    }
    // The text screen before the mode set, a black one, or the palette still black.
    if (all_black || matcher.mismatches(picture, frames()[0], 32000) >= 32000) {
      if (previous < 0) continue;
    }
    ++graphics;
    // The frame shown: searched near the last one, or among all at first.
    int found = -1;
    const int from = previous < 0 ? 0 : previous,
              count = previous < 0 ? static_cast<int>(frames().size()) : 60;
    for (int d = 0; d < count && found < 0; ++d) {
      const int k = (from + d) % static_cast<int>(frames().size());
      if (matcher.mismatches(picture, frames()[k], 0) == 0) found = k;
    }
    if (found >= 0) {
      ++matched;
      // Back to the start is the loop (-l) beginning again, not a frame out of order.
      const bool loop_again = found < 60 && previous >= static_cast<int>(frames().size()) - 60;
      if (previous >= 0 && found < previous && !loop_again) ++out_of_order;
      previous = found;
    }
  }
  ASSERT_GT(captured, 0) << dir.read("out.txt");
  EXPECT_GE(matched, 10) << "captured " << captured;
  // A frame the window caught while the player was still applying it may be torn; the rest are whole.
  EXPECT_GE(matched * 10, graphics * 8) << "captured " << captured << ", graphics " << graphics;
  EXPECT_EQ(out_of_order, 0);
  std::printf("window: %d frames captured, %d of the animation, %d of them whole frames of the encoder\n",
              captured, graphics, matched);
}

}  // namespace

namespace {

struct LoggedFrame {
  uint64_t ms = 0;
  std::string picture;  // "p=... d=..."
};

std::vector<LoggedFrame> logged_frames(const std::string& log) {
  std::vector<LoggedFrame> out;
  for (const std::string& line : bh_test::lines_of(log)) {
    std::istringstream in(line);
    std::string ms, kind, retrace, p, d;
    in >> ms >> kind >> retrace >> p >> d;
    if (kind == "frame") out.push_back({std::stoull(ms), p + " " + d});
  }
  return out;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In real time the frame files are written by a thread of their own, after the retrace: every
// logged frame still has its file, in order, drawn as the renderer draws it.
TEST(Intro, InRealTimeEveryLoggedFrameHasItsFileAsInVirtualTime) {
  ScratchDir dir("animplay-intro-real");
  std::filesystem::copy_file(bh_test::disk_dir() + "/SGZ30.exe", dir.file("SGZ30.exe"));
  std::vector<LoggedFrame> runs[2];
  for (int k = 0; k < 2; ++k) {
    const std::string name = k == 0 ? "real" : "virtual";
    std::filesystem::create_directory(dir.file(name));
    std::vector<std::string> args = {"--display=none", "--adapter=vga", "--frames=" + dir.file(name),
                                     "--log=" + dir.file(name + ".log"), "--timeout=300"};
    if (k == 1) args.push_back("--clock=virtual");
    // Without colour cycling the palette is the same on either clock, so the same frames match.
    for (const char* a : {"/animplay", "-plain", "SGZ30.exe"})
      args.push_back(a[0] == '/' ? bh_test::bin_dir() + a : a);
    const PcRun run = bh_test::run_pc(args, dir.path(), 300);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    runs[k] = logged_frames(dir.read(name + ".log"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.file(name))) ++files;
    ASSERT_EQ(files, runs[k].size()) << name;
  }
  const std::vector<LoggedFrame>& real = runs[0];
  ASSERT_GT(real.size(), frames().size() / 2);
  for (std::size_t i = 1; i < real.size(); ++i) ASSERT_LE(real[i - 1].ms, real[i].ms) << i;
  std::map<std::string, std::size_t> in_virtual;
  for (std::size_t i = 0; i < runs[1].size(); ++i) in_virtual.emplace(runs[1][i].picture, i);
  int compared = 0;
  char name[32];
  for (std::size_t i = 0; i < real.size(); ++i) {
    const auto it = in_virtual.find(real[i].picture);
    if (it == in_virtual.end()) continue;
    std::snprintf(name, sizeof name, "/frame_%05zu.png", i);
    const std::string real_file = file_bytes(dir.file("real") + name);
    std::snprintf(name, sizeof name, "/frame_%05zu.png", it->second);
    ASSERT_EQ(real_file, file_bytes(dir.file("virtual") + name)) << real[i].picture;
    ++compared;
  }
  EXPECT_GT(compared, static_cast<int>(real.size() / 2));
}

}  // namespace

// SPDX-License-Identifier: MIT
// Whole runs recorded with `pc --record`: read back by giflib and Pillow, compared with what the key
// tape's snapshots saw, through a mode change, and after the launcher was killed mid-run.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/record/gif_reading.h"
#include "tests/support/run_pc.h"
#include "tests/support/wait_for.h"

namespace {

using bh_test::ScratchDir;
using record_test::read_gif_file;
using record_test::RgbFrame;

bool read_png(const std::string& path, RgbFrame& out) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_BGRA;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.pixels.resize(static_cast<size_t>(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) return false;
  for (auto& p : out.pixels) p &= 0xFFFFFF;
  return true;
}

bool same_picture(const RgbFrame& a, const RgbFrame& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
  }
  return out;
}

// How Pillow, an independent reader, sees the file: "frames width height".
std::string pillow_view(const std::string& path) {
  return output_of(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
      "print(im.n_frames, im.size[0], im.size[1])\" " +
      path + " 2>&1");
}

TEST(Recording, TheDialogueFrameForFrameAsTheTapeSawIt) {
  ScratchDir dir("record-dialogue");
  dir.link_program("boot", "boot");
  const auto run = bh_test::run_headless(dir, "shot:s1.png Space shot:s2.png 3 shot:s3.png 1 shot:s4.png 0\n",
                                         {"boot"}, {"--record=" + dir.file("run.gif")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<RgbFrame> frames = read_gif_file(dir.file("run.gif"));
  ASSERT_GE(frames.size(), 5u);
  // Each snapshot is a frame of the recording, in the order the tape took them.
  size_t at = 0;
  for (const char* name : {"s1.png", "s2.png", "s3.png", "s4.png"}) {
    RgbFrame shot;
    ASSERT_TRUE(read_png(dir.file(name), shot)) << name;
    while (at < frames.size() && !same_picture(frames[at], shot)) ++at;
    ASSERT_LT(at, frames.size()) << name << " is no frame of the recording after the previous snapshot";
  }
  // No two frames in a row are the same picture, and each is shown for a while.
  int total_cs = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) {
      EXPECT_FALSE(same_picture(frames[i - 1], frames[i])) << "frame " << i << " repeats";
    }
    EXPECT_GE(frames[i].delay_cs, 1);
    total_cs += frames[i].delay_cs;
  }
  // The delays add up to the run's machine time (the last logged event comes before the end).
  const auto lines = bh_test::lines_of(dir.read("log"));
  ASSERT_FALSE(lines.empty());
  const long last_ms = std::stol(lines.back());
  EXPECT_GE(total_cs * 10, last_ms - 20);
  EXPECT_LE(total_cs * 10, last_ms + 3000);
  EXPECT_EQ(pillow_view(dir.file("run.gif")), std::to_string(frames.size()) + " 720 400\n");
}

TEST(Recording, GoesOnThroughAModeChange) {
  ScratchDir dir("record-modes");
  std::filesystem::copy_file(bh_test::disk_dir() + "/sgz36.exe", dir.file("sgz36.exe"));
  const auto run = bh_test::run_headless(dir, "wait:1s shot:picture.png Esc\n", {"pixo", "sgz36.exe"},
                                         {"--record=" + dir.file("run.gif")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<RgbFrame> frames = read_gif_file(dir.file("run.gif"));
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.front().width, 720);
  EXPECT_EQ(frames.front().height, 400);
  RgbFrame picture;
  ASSERT_TRUE(read_png(dir.file("picture.png"), picture));
  ASSERT_EQ(picture.width, 320);
  size_t shown = 0;
  while (shown < frames.size() && !same_picture(frames[shown], picture)) ++shown;
  ASSERT_LT(shown, frames.size()) << "the picture is no frame of the recording";
  ASSERT_GT(shown, 0u);
  // The text frame before the smaller picture is cleared, so none of it shows around the picture.
  size_t first_small = 0;
  while (frames[first_small].width != 320) ++first_small;
  EXPECT_EQ(frames[first_small].height, 200);
  EXPECT_EQ(frames[first_small - 1].disposal, DISPOSE_BACKGROUND);
  EXPECT_EQ(frames[first_small - 1].width, 720);
  EXPECT_EQ(pillow_view(dir.file("run.gif")), std::to_string(frames.size()) + " 720 400\n");
}

TEST(Recording, TheScreenGrowsForALargerPicture) {
  ScratchDir dir("record-larger");
  std::filesystem::copy_file(bh_test::disk_dir() + "/sgz41.exe", dir.file("sgz41.exe"));
  const auto run =
      bh_test::run_headless(dir, "wait:1s Esc\n", {"pixo", "sgz41.exe"}, {"--record=" + dir.file("run.gif")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<RgbFrame> frames = read_gif_file(dir.file("run.gif"));
  ASSERT_GE(frames.size(), 2u);
  bool tall = false;
  for (const RgbFrame& f : frames) tall = tall || (f.width == 640 && f.height == 480);
  EXPECT_TRUE(tall) << "the 640x480 picture is a frame";
  // Text at 720x400 first, then 640x480: the screen holds both.
  EXPECT_EQ(pillow_view(dir.file("run.gif")), std::to_string(frames.size()) + " 720 480\n");
}

TEST(Recording, AKilledRunLeavesAReadableFile) {
  ScratchDir dir("record-killed");
  dir.link_program("boot", "boot");
  dir.write("tape", "wait:120s\n");
  // Real time: the credits come up one after another while the tape waits; the launcher is killed
  // once the file holds two frames.
  const std::string command = "cd " + dir.path() + " && setsid " + bh_test::bin_dir() +
                              "/pc --display=none --keys=tape --record=run.gif boot > out.txt 2>&1 & echo $!";
  const pid_t pid = static_cast<pid_t>(std::stol(output_of(command)));
  // The file is read while it is written: it is whole at every moment.
  const bool two_frames = bh_test::wait_for([&] { return read_gif_file(dir.file("run.gif")).size() >= 2; });
  kill(-pid, SIGKILL);
  ASSERT_TRUE(two_frames) << dir.read("out.txt");
  EXPECT_TRUE(bh_test::wait_for([&] { return kill(pid, 0) != 0; }));
  EXPECT_GE(read_gif_file(dir.file("run.gif")).size(), 2u);
}

TEST(Recording, AFileThatCannotBeMadeIsRefused) {
  ScratchDir dir("record-refused");
  const auto run =
      bh_test::run_pc({"--display=none", "--record=" + dir.file("no/such/folder/x.gif"), "ver"}, dir.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("cannot record into"), std::string::npos) << run.err;
}

}  // namespace

namespace {

// The window's hotkey: the title says it records, the file appears where screenshots go (outside
// the drives, here the user's data folder) and ends when the key comes again.
TEST(Recording, TheWindowsHotkeyStartsAndStops) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no xvfb-run or xdotool";
  }
  ScratchDir dir("record-window");
  dir.link_program("boot", "boot");
  const std::string gif = dir.file("data/byte-herald/captures/bh05_0001.gif");
  dir.write("run.sh", std::string(bh_test::kShellWaitFor) + "cd " + dir.path() +
                          "\nenv XDG_DATA_HOME=" + dir.file("data") +
                          " SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "
                          "ASAN_OPTIONS=detect_leaks=0 timeout 60 " +
                          bh_test::bin_dir() +
                          "/pc --display=sdl boot > out.txt 2>&1 &\n"
                          "pc=$!\n"
                          "win=$(timeout 20 xdotool search --sync --name 'Byte Herald 05' | head -1)\n"
                          "xdotool windowfocus --sync $win\n"
                          "xdotool key ctrl+shift+alt+F5\n"
                          "wait_for 60 sh -c \"xdotool getwindowname $win | grep -q recording\"\n"
                          "xdotool getwindowname $win > title1.txt\n"
                          // The credits are the first frame; Space brings the card screen, a frame more.
                          "wait_for 60 test -s " +
                          gif + "\nsize=$(stat -c %s " + gif +
                          ")\nxdotool key space\nwait_for 60 sh -c \"[ \\$(stat -c %s " + gif +
                          ") -gt $size ]\"\n"
                          "xdotool key ctrl+shift+alt+F5\n"
                          "wait_for 60 sh -c \"! xdotool getwindowname $win | grep -q recording\"\n"
                          "xdotool getwindowname $win > title2.txt\n"
                          "xdotool key ctrl+F9; wait $pc; true\n");
  ASSERT_EQ(std::system(("xvfb-run -a -s '-screen 0 1280x1024x24' sh " + dir.file("run.sh")).c_str()), 0);
  EXPECT_NE(dir.read("title1.txt").find("recording"), std::string::npos) << dir.read("title1.txt");
  EXPECT_EQ(dir.read("title2.txt"), "Byte Herald 05\n");
  EXPECT_NE(dir.read("out.txt").find("recording the screen into " + gif), std::string::npos)
      << dir.read("out.txt");
  const std::vector<RgbFrame> frames = read_gif_file(gif);
  ASSERT_GE(frames.size(), 2u) << "the credits, then the card screen";
  EXPECT_EQ(frames.front().width, 720);
}

}  // namespace

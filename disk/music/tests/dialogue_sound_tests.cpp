// SPDX-License-Identifier: MIT
// The issue started as a person starts it, in the window with a sound device that writes to a file
// (SDL's disk driver): the music plays while the reader is read, and "No sound" stays silent
// without a device ever opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/run_pc.h"

namespace {

struct Heard {
  int exit_code = -1;
  size_t frames = 0, loud_frames = 0;
};

// Credits, card 3 (EGA: the music player runs the reader), speed 1, then `sound`; two seconds in
// the reader, then Esc ends it and the dialogue says farewell.
Heard run_the_issue(const char* sound) {
  bh_test::ScratchDir dir("dialogue-sound");
  dir.write("tape", std::string("Space 3 1 ") + sound + " wait:2s Esc\n");
  const char* display = std::getenv("DISPLAY");
  const bool have_display = display != nullptr && *display != '\0';
  const std::string command =
      "cd " + bh_test::disk_dir() + " && " +
      (have_display ? "" : "xvfb-run -a -s '-screen 0 1280x1024x24' ") +
      "env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + dir.file("sound.raw") +
      " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent ASAN_OPTIONS=detect_leaks=0 timeout 120 " +
      bh_test::bin_dir() + "/pc --display=sdl --keys=" + dir.file("tape") + " boot > " + dir.file("out.txt") +
      " 2>&1";
  Heard heard;
  heard.exit_code = std::system(command.c_str());
  std::ifstream in(dir.file("sound.raw"), std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  for (size_t at = 0; at + 4 <= raw.size(); at += 4) {
    const auto left =
        static_cast<int16_t>(static_cast<uint8_t>(raw[at]) | static_cast<uint8_t>(raw[at + 1]) << 8);
    ++heard.frames;
    if (left > 200 || left < -200) ++heard.loud_frames;
  }
  return heard;
}

bool can_run_the_window() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') return true;
  return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

TEST(DialogueSound, TheSpeakerChoicePlaysTheModuleWhileTheReaderRuns) {
  if (!can_run_the_window()) GTEST_SKIP() << "no X display";
  const Heard heard = run_the_issue("1");
  ASSERT_EQ(heard.exit_code, 0);
  ASSERT_GT(heard.frames, 44100u) << "the sound device wrote less than a second";
  EXPECT_GT(heard.loud_frames, 44100u / 2) << "less than half a second of the music was heard";
}

// Nothing sounds, so the window never opens its sound device: the disk driver writes no frame.
TEST(DialogueSound, NoSoundIsSilence) {
  if (!can_run_the_window()) GTEST_SKIP() << "no X display";
  const Heard heard = run_the_issue("0");
  ASSERT_EQ(heard.exit_code, 0);
  EXPECT_EQ(heard.frames, 0u) << "a sound device was opened though nothing sounded";
  EXPECT_EQ(heard.loud_frames, 0u);
}

}  // namespace

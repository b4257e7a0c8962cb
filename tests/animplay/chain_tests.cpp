// SPDX-License-Identifier: MIT
// The start on MCGA and VGA: boot runs the intro "SGZ32.exe SGZ30.exe", which plays every
// frame, then the music player, the chain program with the intro picture, and the reader.
#include <gtest/gtest.h>

#include <map>

#include "disk/intro/intro_animation.h"
#include "tests/animplay/player_run.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class StartUpChain : public ::testing::TestWithParam<std::string> {};

TEST_P(StartUpChain, TheIntroPlaysBeforeTheReader) {
  const std::string adapter = GetParam();
  ScratchDir dir("animplay-chain-" + adapter);
  // Card 5 is VGA and 4 MCGA on the card screen; speed 1, sound 2.
  const std::string card = adapter == "vga" ? "5" : "4";
  dir.write("tape", "Space " + card + " 1 2 wait:15s shot:" + dir.file("picture.png") +
                        " Enter wait:3s text:" + dir.file("reader.txt") + " quit\n");
  const PcRun run = bh_test::run_pc({"--display=none", "--clock=virtual", "--adapter=" + adapter,
                                     "--frames=log", "--keys=" + dir.file("tape"), "--log=" + dir.file("log"),
                                     "--timeout=120", "--drive=C:" + bh_test::disk_dir(), "boot"},
                                    dir.path());
  EXPECT_EQ(run.exit_code, 130) << run.err;  // the tape's quit: the reader has no key that ends it
  const std::string log = dir.read("log");
  const std::size_t intro = log.find("start SGZ32.exe SGZ30.exe");
  const std::size_t music = log.find("start SGZ33.com /a /l1 /q=sgz35.exe savage.mod");
  ASSERT_NE(intro, std::string::npos) << log.substr(0, 2000);
  ASSERT_NE(music, std::string::npos);
  EXPECT_LT(intro, music);
  EXPECT_TRUE(contains(log, "start sgz31.EXE sgz36.exe"));
  EXPECT_TRUE(contains(log, "start sgz34.exe"));

  // Between its start and the music, the intro showed its frames in order.
  std::map<uint64_t, int> index;
  const std::vector<lpf::Frame> frames = intro::intro_frames();
  for (std::size_t k = 0; k < frames.size(); ++k)
    index[animplay_e2e::picture_hash(frames[k])] = static_cast<int>(k);
  int next = 0;
  uint64_t last = 0;
  for (const animplay_e2e::Shown& s : animplay_e2e::shown_pictures(log.substr(intro, music - intro))) {
    if (s.pixels == last) continue;
    last = s.pixels;
    const auto it = index.find(s.pixels);
    if (it == index.end()) continue;
    EXPECT_EQ(it->second, next);
    next = it->second + 1;
  }
  EXPECT_GE(next, static_cast<int>(frames.size()) - 1);
  EXPECT_TRUE(contains(dir.read("reader.txt"), "Program & Design by"));
}

INSTANTIATE_TEST_SUITE_P(Animplay, StartUpChain, ::testing::Values("vga", "mcga"));

}  // namespace

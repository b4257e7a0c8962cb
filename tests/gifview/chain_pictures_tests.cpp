// SPDX-License-Identifier: MIT
// The start-up chain and picture menus with the real viewer: sgz35 shows the intro picture
// and goes on to the reader; sgz39 and kepek show each supplement picture and come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using namespace gifview_e2e;

// A disk folder with the viewer as sgz31, the pictures, and the named programs.
void lay_disk(const ScratchDir& dir, const std::vector<std::pair<std::string, std::string>>& programs) {
  dir.link_program("sgz31.exe", "pixo");
  for (const auto& [dos_name, built] : programs) dir.link_program(dos_name, built);
  for (const char* name : {"sgz36.exe", "sgz40.exe", "sgz41.exe", "sgz42.exe", "sgz43.exe", "sgz44.exe",
                           "sgz45.exe", "sgz46.exe", "sgz47.exe", "sgz48.exe", "sgz49.exe"}) {
    std::filesystem::copy_file(bh_test::disk_dir() + "/" + name, dir.file(name));
  }
}

PcRun run(const ScratchDir& dir, const std::string& tape, const std::string& program) {
  dir.write("tape", tape + "\n");
  return bh_test::run_pc(
      {"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"), "--log=" + dir.file("log"),
       "--text-on-exit=" + dir.file("end.txt"), "--timeout=600", program},
      dir.path());
}

std::vector<std::string> events(const ScratchDir& dir) {
  return bh_test::log_events(dir.read("log"));
}

int index_of(const std::vector<std::string>& list, const std::string& item, int from = 0) {
  const auto it = std::find(list.begin() + from, list.end(), item);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TEST(ChainWithPictures, IntroPictureThenTheReader) {
  ScratchDir dir("chain-pictures");
  lay_disk(dir, {{"sgz35.exe", "sgz35"}, {"sgz34.exe", "demo"}});  // the demo stands in for the reader
  const PcRun r = run(dir, "shot:intro.png Enter idle Esc", "sgz35");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const GifPicture gif = read_gif(dir.file("sgz36.exe"));
  const Snapshot intro = read_png(dir.file("intro.png"));
  ASSERT_TRUE(gif.ok && intro.ok);
  ASSERT_EQ(intro.width, 320);
  EXPECT_EQ(compare_screen(gif, intro, "256"), 0);
  const auto e = events(dir);
  const int viewer = index_of(e, "command sgz31 sgz36.exe");
  ASSERT_GE(viewer, 0) << dir.read("log");
  const int shown = index_of(e, "mode 13", viewer);
  const int text_mode = index_of(e, "mode 3", viewer);
  const int reader = index_of(e, "command sgz34.exe", viewer);
  EXPECT_GT(shown, viewer);
  EXPECT_GT(text_mode, shown);
  EXPECT_GT(reader, text_mode);
}

class MenuWithPictures : public ::testing::TestWithParam<std::string> {};

TEST_P(MenuWithPictures, EveryPictureShownAndBackToTheMenu) {
  const std::string program = GetParam();
  ScratchDir dir("menu-pictures-" + program);
  lay_disk(dir, {{program + ".exe", program}});
  std::string tape;
  for (int title = 1; title <= 10; ++title) {
    for (int i = 1; i < title; ++i) tape += "Down ";
    tape += "Enter shot:title" + std::to_string(title) + ".png Enter text:menu" + std::to_string(title) +
            ".txt\n";
  }
  tape += "Esc";
  const PcRun r = run(dir, tape, program);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (int title = 1; title <= 10; ++title) {
    const std::string name = "sgz4" + std::to_string(title - 1) + ".exe";
    const GifPicture gif = read_gif(dir.file(name));
    const Snapshot shot = read_png(dir.file("title" + std::to_string(title) + ".png"));
    ASSERT_TRUE(gif.ok && shot.ok) << name;
    EXPECT_EQ(compare_screen(gif, shot, "256"), 0) << name;
    // Back in the menu, in text mode.
    EXPECT_NE(dir.read("menu" + std::to_string(title) + ".txt").find("Virtual Reality"), std::string::npos)
        << title;
  }
  const auto e = events(dir);
  for (int title = 1; title <= 10; ++title) {
    EXPECT_GE(index_of(e, "command sgz31 sgz4" + std::to_string(title - 1) + ".exe"), 0) << title;
  }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, MenuWithPictures, ::testing::Values("sgz39", "kepek"));

}  // namespace

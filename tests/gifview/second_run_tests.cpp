// SPDX-License-Identifier: MIT
// The viewer started twice in one machine: whatever the first run changed (a mode lock, a mode of
// the command line, a mark in the file menu, the palette, a larger mode), the second starts as a
// run on a fresh machine does. Each snapshot of the second run is compared with the same snapshot
// of a run of its own, and the first run's with that too, so the first run is seen to have changed
// what the second must not inherit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;

// A disk folder with the viewer as sgz31, the picture menu sgz39 and the supplement pictures.
void lay_disk(const ScratchDir& dir) {
  dir.link_program("sgz31.exe", "pixo");
  dir.link_program("sgz39.exe", "sgz39");
  for (const char* name : {"sgz40.exe", "sgz41.exe", "sgz42.exe", "sgz43.exe", "sgz44.exe", "sgz45.exe",
                           "sgz46.exe", "sgz47.exe", "sgz48.exe", "sgz49.exe"}) {
    std::filesystem::copy_file(bh_test::disk_dir() + "/" + name, dir.file(name));
  }
}

PcRun run(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& program = {}) {
  dir.write("tape", tape + "\n");
  std::vector<std::string> args = {"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"),
                                   "--log=" + dir.file("log"), "--timeout=600"};
  args.insert(args.end(), program.begin(), program.end());
  return bh_test::run_pc(args, dir.path());
}

// How many times the log says the viewer started.
int viewer_starts(const ScratchDir& dir) {
  int starts = 0;
  for (const std::string& e : bh_test::log_events(dir.read("log"))) {
    if (e.starts_with("start sgz31.EXE")) ++starts;
  }
  return starts;
}

// From the picture menu: the first title's picture shown, a larger mode taken ("+") and the red of
// the palette raised twice (F2), back to the menu; then the same title again.
TEST(ViewerSecondRun, FromThePictureMenuStartsAsAFreshRun) {
  ScratchDir fresh("second-run-menu-fresh");
  lay_disk(fresh);
  const PcRun alone = run(fresh, "Enter shot:picture.png Enter text:menu.txt Esc", {"sgz39"});
  ASSERT_EQ(alone.exit_code, 0) << alone.err;

  ScratchDir twice("second-run-menu-twice");
  lay_disk(twice);
  const PcRun r = run(twice,
                      "Enter + F2 F2 shot:first.png Enter\n"
                      "Enter shot:picture.png Enter text:menu.txt Esc",
                      {"sgz39"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(viewer_starts(twice), 2);

  const std::string picture = fresh.read("picture.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_NE(twice.read("first.png"), picture);  // the first run did change the screen
  EXPECT_EQ(twice.read("picture.png"), picture);
  EXPECT_EQ(twice.read("menu.txt"), fresh.read("menu.txt"));
}

// From the DOS prompt: the first run locks a mode and changes the mode of a row on its command
// line, marks a file in its menu, shows it and raises the red of its palette; the second run, with
// neither option, shows its menu and the highlighted picture as a run of its own does.
TEST(ViewerSecondRun, AfterALockAMarkAndAPaletteChangeStartsAsAFreshRun) {
  const std::string second = "\"sgz31 sgz4*.exe\" Enter attr:menu.attr Enter shot:picture.png Enter Esc\n";
  ScratchDir fresh("second-run-prompt-fresh");
  lay_disk(fresh);
  const PcRun alone = run(fresh, second + "\"exit\" Enter");
  ASSERT_EQ(alone.exit_code, 0) << alone.err;

  ScratchDir twice("second-run-prompt-twice");
  lay_disk(twice);
  const PcRun r = run(twice,
                      "\"sgz31 /LEGA480 /VGA480,0X30 sgz4*.exe\" Enter\n"
                      "Down Space attr:marked.attr Enter F2 shot:first.png Enter Esc\n" +
                          second + "\"exit\" Enter");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(viewer_starts(twice), 2);

  const std::string menu = fresh.read("menu.attr"), picture = fresh.read("picture.png");
  ASSERT_FALSE(menu.empty());
  ASSERT_FALSE(picture.empty());
  // The first run had a mark on its menu and its own mode and colours on the screen.
  EXPECT_NE(twice.read("marked.attr"), menu);
  EXPECT_NE(twice.read("first.png"), picture);
  EXPECT_EQ(twice.read("menu.attr"), menu);
  EXPECT_EQ(twice.read("picture.png"), picture);
}

}  // namespace

// SPDX-License-Identifier: MIT
// The chain program: the intro picture, then the reader, whatever became of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/menus/menu_run.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using menus_test::command_lines;
using menus_test::lines_of;
using menus_test::run_with_tape;

TEST(Chain, ViewerThenReaderOnABlackScreen) {
  ScratchDir dir("chain-missing");
  const PcRun run = run_with_tape(dir, "", {"sgz35"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(command_lines(dir), (std::vector<std::string>{"sgz31 sgz36.exe", "sgz34.exe"}));
  // The interpreter's message for the missing reader lands on the black screen, unseen.
  const auto text = lines_of(dir.read("end.txt"));
  ASSERT_EQ(text.size(), 25u);
  EXPECT_EQ(text[0].substr(0, 24), "Bad command or file name");
  for (const std::string& line : lines_of(dir.read("end.attr"))) EXPECT_EQ(line, std::string(160, '0'));
}

TEST(Chain, ReaderStartsWhenThePictureIsMissing) {
  ScratchDir dir("chain-reader");
  // The viewer of the disk when it is built, else the interpreter reports it missing; the demo
  // program stands in for the reader (the real one offers no way to end).
  const bool viewer = std::filesystem::exists(bh_test::bin_dir() + "/pixo");
  if (viewer) dir.link_program("sgz31.exe", "pixo");
  dir.link_program("sgz34.exe", "demo");
  const PcRun run = run_with_tape(dir, "Esc\n", {"sgz35"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(command_lines(dir), (std::vector<std::string>{"sgz31 sgz36.exe", "sgz34.exe"}));
  const auto events = bh_test::log_events(dir.read("log"));
  const auto starts_with = [](const std::string& prefix) {
    return [prefix](const std::string& event) { return event.rfind(prefix, 0) == 0; };
  };
  const auto viewer_start = std::find_if(events.begin(), events.end(), starts_with("start sgz31"));
  EXPECT_EQ(viewer_start != events.end(), viewer) << dir.read("log");
  // The reader really ran (the demo's exit code 3), after the viewer, and the chain program ended
  // right after it.
  const auto reader_start = std::find(events.begin(), events.end(), "start sgz34.exe");
  ASSERT_NE(reader_start, events.end()) << dir.read("log");
  EXPECT_TRUE(viewer_start == events.end() || viewer_start < reader_start);
  EXPECT_NE(std::find(reader_start, events.end(), "exit 3"), events.end());
  EXPECT_EQ(events.back(), "exit 0");
}

}  // namespace

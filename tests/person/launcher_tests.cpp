// SPDX-License-Identifier: MIT
// The launcher as a person first meets it: its answers to mistyped options and commands, its exit
// codes, the end of a headless run on either clock, and key tapes written by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;

struct LauncherCase {
  std::vector<std::string> args;
  int exit_code;
  const char* says;  // in its standard output or error
};

TEST(Launcher, ExitCodesAndOptionErrors) {
  const LauncherCase cases[] = {
      {{"--display=none", "--clock=virtual", "nosuch"}, 127, "Bad command or file name"},
      {{"--display=none", "--clock=virtual", "nosuch.exe", "a"}, 127, "Bad command or file name"},
      {{"--display=none", "--clock=virtual", "echo", "hello"}, 0, "hello"},
      {{"-x"}, 2, "unknown option -x"},
      {{"--display=none", "-x", "demo"}, 2, "unknown option -x"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--bogus=1", "demo"}, 2, "unknown option --bogus"},
      {{"--timeout"}, 2, "needs a value"},
      {{"--version"}, 0, "pc 1.0"},
      {{"--display=none", "--version"}, 0, "pc 1.0"},
      {{"--help"}, 0, "usage: pc"},
  };
  for (const LauncherCase& c : cases) {
    ScratchDir dir("launcher-exit");
    const PcRun run = bh_test::run_pc(c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0] << " ... " << c.args.back() << "\n" << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos)
        << c.args.back() << ": " << run.out << run.err;
  }
}

TEST(Launcher, HeadlessRunEndsAlikeOnBothClocks) {
  for (const char* clock : {"--clock=virtual", "--clock=real"}) {
    for (const char* tape : std::vector<const char*>{"x\n", nullptr}) {
      ScratchDir dir("launcher-clock");
      dir.link_program("demo.exe", "demo");
      std::vector<std::string> args = {"--display=none", clock, "--text-on-exit=" + dir.file("end.txt")};
      if (tape != nullptr) {
        dir.write("tape", tape);
        args.push_back("--keys=" + dir.file("tape"));
      }
      args.push_back("demo");
      const PcRun run = bh_test::run_pc(args, dir.path());
      EXPECT_EQ(run.exit_code, 124) << clock << run.err;
      EXPECT_NE(run.err.find("no key can come"), std::string::npos) << clock << run.err;
      EXPECT_NE(dir.read("end.txt").find("Byte Herald"), std::string::npos) << clock;
    }
  }
}

TEST(KeyTape, NamesWithoutRegardToCase) {
  ScratchDir dir("tape-case");
  // Down twice in three spellings, then Escape: the menu ends on its third title.
  const PcRun run = bh_test::run_headless(dir, "down DOWN attr:third.attr up Down escape\n", {"sgz39"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto attrs = bh_test::lines_of(dir.read("third.attr"));
  ASSERT_EQ(attrs.size(), 25u);
  EXPECT_EQ(attrs[6].substr(60, 2), "4F");  // title 3 on row 7, column 31: white on red
  EXPECT_EQ(attrs[2].substr(60, 2), "0F");
  const auto end = bh_test::lines_of(dir.read("end.attr"));
  EXPECT_EQ(end[6].substr(60, 2), "4F");
  ScratchDir spaced("tape-space");
  ASSERT_EQ(bh_test::run_headless(spaced, "SPACE space ctrl+home alt+f10 esc\n", {"sgz39"}).exit_code, 0);
}

TEST(KeyTape, UnknownNameNamesTheClosestKnown) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hoem", "'Home'"},   {"Ctrl+Hoem", "'Ctrl+Home'"}, {"Escpe", "'Escape'"},     {"quiet", "'quit'"},
      {"PgDown", "'PgDn'"}, {"Entr", "'Enter'"},          {"alt+f100", "'alt+F10'"},
  };
  for (const auto& [word, closest] : cases) {
    ScratchDir dir("tape-closest");
    const PcRun run = bh_test::run_headless(dir, std::string("Down ") + word + "\n", {"sgz39"});
    EXPECT_EQ(run.exit_code, 2) << word;
    EXPECT_NE(run.err.find(std::string("unknown key or action '") + word + "'"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(std::string("the closest known is ") + closest), std::string::npos)
        << word << ": " << run.err;
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// The launcher as a person first meets it: its answers to mistyped options and commands, its exit
// codes, the end of a headless run on either clock, and key tapes written by hand.
#include <gtest/gtest.h>

#include <algorithm>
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
      {{"--drive=C:/etc/passwd"}, 2, "drive C: maps folders only, and /etc/passwd is not one"},
      {{"--drive=D:/nonexistent/folder"}, 2, "does not exist: /nonexistent/folder"},
  };
  for (const LauncherCase& c : cases) {
    ScratchDir dir("launcher-exit");
    const PcRun run = bh_test::run_pc(c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0] << " ... " << c.args.back() << "\n" << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos)
        << c.args.back() << ": " << run.out << run.err;
  }
}

// In the folder of the built programs a module's name is also a link to pc: it runs the module.
TEST(Launcher, AModuleNamedInTheFolderOfItsLinkRuns) {
  ScratchDir dir("launcher-own-link");
  dir.write("tape", "quit\n");
  const PcRun run = bh_test::run_pc(
      {"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"), "demo"}, bh_test::bin_dir());
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_EQ(run.err.find("not a program"), std::string::npos) << run.err;
}

// A mistake gets one line: what is wrong and where the rest is told, never the whole usage.
TEST(Launcher, AMistakeIsOneLineNamingTheHelp) {
  ScratchDir dir("launcher-one-line");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                               {"--clock=fast", "demo"},
                                               {"--display=none", "--record=/nonexistent/x.gif", "demo"}}) {
    const PcRun run = bh_test::run_pc(args, dir.path());
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
  }
  const PcRun bad = bh_test::run_pc({"--bogus"}, dir.path());
  EXPECT_NE(bad.err.find("pc --help"), std::string::npos) << bad.err;
  const PcRun record = bh_test::run_pc({"--display=none", "--record=/nonexistent/x.gif", "demo"}, dir.path());
  EXPECT_NE(record.err.find("cannot record into /nonexistent/x.gif: No such file or directory"),
            std::string::npos)
      << record.err;
}

// Asked for a window where none can open, the launcher says SDL's reason and stops, rather than
// run a machine nobody sees.
TEST(Launcher, AWindowThatCannotOpenGivesSdlsReason) {
  ScratchDir dir("launcher-no-window");
  const PcRun run =
      bh_test::run_program(bh_test::bin_dir() + "/pc", {"--display=sdl", "--clock=virtual", "demo"},
                           dir.path(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 60);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  const std::string said = "pc: cannot open a window: ";
  const std::size_t at = run.err.find(said);
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::size_t end = run.err.find('\n', at);
  EXPECT_GT(end, at + said.size() + 3) << "no reason after the colon: " << run.err;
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
      {"Hoem", "'Home'"},        {"Ctrl+Hoem", "'Ctrl+Home'"}, {"Escpe", "'Escape'"},
      {"quiet", "'quit'"},       {"PgDown", "'PgDn'"},         {"Entr", "'Enter'"},
      {"alt+f100", "'alt+F10'"}, {"Break", "'Ctrl+Break'"},  // the break key is a tape word with Ctrl+ only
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

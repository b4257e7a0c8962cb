// SPDX-License-Identifier: MIT
// The end of the issue as on the PC: `./run` starts boot with --after=prompt, so the start-up
// dialogue ends at the DOS prompt of drive C: under the farewell, where KEPEK and the disk's other
// programs can be started, until exit or Ctrl+F9. Headless with a key tape, in a terminal (tmux)
// and in the window on a virtual X display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/person/own_display.h"
#include "tests/support/run_pc.h"
#include "tests/support/wait_for.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;

const char kFarewell[] = "Remélem jól szórakoztál !!!!";

std::string disk_drive() {
  return "--drive=C:" + bh_test::disk_dir();
}

bool has_event(const std::string& log, const std::string& event) {
  const auto events = bh_test::log_events(log);
  return std::find(events.begin(), events.end(), event) != events.end();
}

// The issue on EGA without music: the reader straight away; Esc on its menu bar ends it.
const char kToTheFarewell[] = "Space 3 1 0 idle Esc idle text:farewell.txt\n";

TEST(DosPrompt, TheIssueEndsAtThePromptUnderTheFarewell) {
  ScratchDir dir("prompt-after-boot");
  const PcRun run = bh_test::run_headless(
      dir, std::string(kToTheFarewell) + "\"kepek\" Enter idle text:kepek.txt Esc idle \"exit\" Enter\n",
      {"boot"}, {disk_drive(), "--after=prompt"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> farewell = bh_test::lines_of(dir.read("farewell.txt"));
  ASSERT_GE(farewell.size(), 3u);
  EXPECT_NE(farewell[0].find(kFarewell), std::string::npos) << dir.read("farewell.txt");
  EXPECT_EQ(farewell[2].substr(0, 5), "C:\\> ");
  // KEPEK, the picture menu, runs from the prompt; exit ends the machine.
  EXPECT_NE(dir.read("kepek.txt").find("Amiga 500 Plus"), std::string::npos) << dir.read("kepek.txt");
  EXPECT_TRUE(has_event(dir.read("log"), "command kepek"));
  EXPECT_TRUE(has_event(dir.read("log"), "command exit"));
}

TEST(DosPrompt, QuitEndsTheMachineAtThePromptAndAProgramNamedAloneEndsWithIt) {
  ScratchDir quit("prompt-quit");
  const PcRun at_prompt = bh_test::run_headless(quit, std::string(kToTheFarewell) + "quit\n", {"boot"},
                                                {disk_drive(), "--after=prompt"});
  EXPECT_EQ(at_prompt.exit_code, 130) << at_prompt.err;  // as Ctrl+F9
  EXPECT_NE(quit.read("farewell.txt").find("C:\\>"), std::string::npos);

  ScratchDir alone("prompt-none");
  const PcRun without = bh_test::run_headless(alone, kToTheFarewell, {"boot"}, {disk_drive()});
  EXPECT_EQ(without.exit_code, 0) << without.err;
  EXPECT_EQ(alone.read("farewell.txt").find("C:\\>"), std::string::npos) << alone.read("farewell.txt");

  ScratchDir bad("prompt-bad");
  const PcRun wrong = bh_test::run_pc({"--after=stay", "boot"}, bad.path());
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_NE(wrong.err.find("exit or prompt"), std::string::npos) << wrong.err;
}

// True when `text` is on the screen of the snapshots `screen` and `attrs` in cells whose colours
// show it (foreground other than background). The snapshots are 80 columns of characters and of
// attribute bytes in hex.
bool legible_on_screen(const std::string& screen, const std::string& attrs, const std::string& text) {
  const std::vector<std::string> rows = bh_test::lines_of(screen), attr_rows = bh_test::lines_of(attrs);
  for (std::size_t row = 0; row < rows.size() && row < attr_rows.size(); ++row) {
    const std::size_t column = rows[row].find(text);  // (ASCII text: a byte a column)
    if (column == std::string::npos) continue;
    for (std::size_t i = column; i < column + text.size(); ++i) {
      if (text[i - column] == ' ') continue;
      const unsigned a = static_cast<unsigned>(std::stoul(attr_rows[row].substr(2 * i, 2), nullptr, 16));
      if ((a & 0x0F) == ((a >> 4) & 0x07)) return false;
    }
    return true;
  }
  return false;
}

TEST(DosPrompt, ThePromptIsLegibleOnWhatTheProgramsLeft) {
  // The picture menu leaves its screen (attribute 00 around its list); the reader broken off by
  // Ctrl+Break ends with DOS's ^C. The prompt, the typed line and the answers can be read.
  struct Case {
    const char* name;
    const char* tape;
  };
  const Case cases[] = {
      {"kepek",
       "\"kepek\" Enter idle Esc idle \"ver\" Enter idle text:screen.txt attr:screen.attr \"exit\" Enter\n"},
      {"reader",
       "\"sgz34\" Enter idle Ctrl+Break idle \"ver\" Enter idle text:screen.txt attr:screen.attr "
       "\"exit\" Enter\n"},
      {"menu broken",
       "\"kepek\" Enter idle Ctrl+Break idle \"ver\" Enter idle text:screen.txt attr:screen.attr "
       "\"exit\" Enter\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir("prompt-legible");
    const PcRun run = bh_test::run_headless(dir, c.tape, {}, {disk_drive()});
    ASSERT_EQ(run.exit_code, 0) << c.name << run.err;
    const std::string screen = dir.read("screen.txt"), attrs = dir.read("screen.attr");
    EXPECT_TRUE(legible_on_screen(screen, attrs, "DOS Version 5.00")) << c.name << "\n" << screen << attrs;
    EXPECT_TRUE(legible_on_screen(screen, attrs, "C:\\>ver")) << c.name << "\n" << screen << attrs;
    if (std::string(c.name) != "kepek") {
      EXPECT_TRUE(legible_on_screen(screen, attrs, "^C")) << c.name << "\n" << screen << attrs;
      EXPECT_LT(screen.find("^C"), screen.find("C:\\>ver")) << screen;
    }
  }
}

TEST(DosPrompt, CtrlBreakAtThePromptGivesANewPrompt) {
  ScratchDir dir("prompt-break");
  const PcRun run = bh_test::run_headless(
      dir, "\"dir\" Ctrl+Break idle \"pause\" Enter idle Ctrl+Break idle \"ver\" Enter idle \"exit\" Enter\n",
      {}, {disk_drive()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = bh_test::lines_of(dir.read("end.txt"));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1].substr(0, 9), "C:\\>dir^C");  // the line dropped, nothing run
  EXPECT_EQ(lines[3].substr(0, 9), "C:\\>pause");
  EXPECT_EQ(lines[4].substr(0, 33), "Press any key to continue . . .^C");
  EXPECT_EQ(lines[6].substr(0, 7), "C:\\>ver");
  EXPECT_FALSE(has_event(dir.read("log"), "command dir"));
}

TEST(DosPrompt, TheIssuesProgramsByTheirNamesAtThePrompt) {
  // boot (BOOT.EXE) starts the issue again; pixo and animplay are the viewer's and the player's
  // names beside the disk's SGZ31 and SGZ32.
  ScratchDir dir("prompt-names");
  const PcRun run = bh_test::run_headless(dir,
                                          "\"pixo sgz36.exe\" Enter idle Esc idle "
                                          "\"animplay sgz30.exe\" Enter idle Esc idle "
                                          "\"c:\\boot\" Enter idle text:boot.txt quit\n",
                                          {}, {disk_drive()});
  EXPECT_EQ(run.exit_code, 130) << run.err;
  const std::string log = dir.read("log");
  for (const char* event : {"start pixo.EXE sgz36.exe", "start animplay.EXE sgz30.exe", "start c:\\boot.EXE"})
    EXPECT_TRUE(has_event(log, event)) << event << "\n" << log;
  EXPECT_NE(dir.read("boot.txt").find("BYTE HERALD #05"), std::string::npos) << dir.read("boot.txt");
  const std::vector<std::string> events = bh_test::log_events(log);
  EXPECT_EQ(std::count(events.begin(), events.end(), "exit 0"), 2) << log;  // the viewer and the player
}

TEST(DosPrompt, AHostExecutableIsNamedAndThePcEndsWith127) {
  ScratchDir dir("prompt-host");
  std::filesystem::copy_file("/bin/true", dir.file("HOST.EXE"));
  std::filesystem::copy_file("/bin/true", dir.file("boot"));
  struct Case {
    std::vector<std::string> command;
    const char* message;
  };
  const Case cases[] = {
      {{"HOST.EXE"}, "HOST.EXE is not a program this PC can run"},
      {{"host"}, "HOST.EXE is not a program this PC can run"},
      {{"boot"}, "BOOT is not a program this PC can run"},              // the file, not the built program
      {{"./HOST.EXE"}, "./HOST.EXE is not a program this PC can run"},  // a host path
      {{"/bin/true"}, "/bin/true is not a program this PC can run"},
  };
  for (const Case& c : cases) {
    const PcRun run = bh_test::run_headless(dir, "", c.command, {"--drive=C:" + dir.path()});
    EXPECT_EQ(run.exit_code, 127) << c.command[0] << run.err;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.command[0] << "\n" << run.out;
  }
  // At the prompt the same message, and the prompt goes on.
  const PcRun prompt =
      bh_test::run_headless(dir, "\"host\" Enter idle \"exit\" Enter\n", {}, {"--drive=C:" + dir.path()});
  EXPECT_EQ(prompt.exit_code, 0) << prompt.err;
  EXPECT_NE(dir.read("end.txt").find("HOST.EXE is not a program this PC can run"), std::string::npos)
      << dir.read("end.txt");
}

TEST(DosPrompt, AutoexecStartsThePromptWithoutAProgram) {
  // The issue's start as a batch file, as the disk magazines had it: AUTOEXEC.BAT of C: runs first.
  ScratchDir dir("prompt-autoexec");
  dir.write("AUTOEXEC.BAT", "@echo off\r\nprompt $p$g\r\necho Byte Herald 05 is on this disk: type BOOT\r\n");
  const PcRun run = bh_test::run_headless(dir, "\"exit\" Enter\n", {}, {"--drive=C:" + dir.path()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = bh_test::lines_of(dir.read("end.txt"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 44), "Byte Herald 05 is on this disk: type BOOT   ");
  EXPECT_EQ(lines[2].substr(0, 8), "C:\\>exit");
  // Started with a program, the prompt comes without it.
  ScratchDir with("prompt-autoexec-program");
  with.write("AUTOEXEC.BAT", "@echo should not run\r\n");
  const PcRun program = bh_test::run_headless(with, "", {"ver"}, {"--drive=C:" + with.path()});
  EXPECT_EQ(program.exit_code, 0) << program.err;
  EXPECT_EQ(program.out.find("should not run"), std::string::npos) << program.out;
}

TEST(DosPrompt, TheDisksTextFilesHaveDosLineEnds) {
  // Articles (no extension), slide show scripts and the player's play list: CR LF, as a DOS disk's.
  for (const auto& e : std::filesystem::directory_iterator(bh_test::disk_dir())) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != "" && ext != ".sld" && ext != ".scr")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << e.path() << " has a bare LF at " << at;
    }
  }
  // So TYPE shows each line from the left edge.
  ScratchDir dir("prompt-type");
  const PcRun run =
      bh_test::run_headless(dir, "\"type vetites.scr\" Enter idle \"exit\" Enter\n", {}, {disk_drive()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string screen = dir.read("end.txt");
  for (const char* line : {"\n; Start it from the disk with:", "\n-passes ", "\n-time 5 bolygo.pcx "})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
}

// Waits until the event log holds `text` on `count` lines, for a run driven from outside.
bool logged(const ScratchDir& dir, const std::string& text, std::size_t count = 1) {
  return bh_test::wait_for([&] {
    std::size_t n = 0;
    for (const std::string& e : bh_test::log_events(dir.read("log"))) n += e == text;
    return n >= count;
  });
}

TEST(DosPrompt, InTheTerminal) {
  if (!person_test::have_command("tmux")) GTEST_SKIP() << "no tmux";
  ScratchDir dir("prompt-tty");
  const std::string tmux = "tmux -L bh-prompt-" + std::to_string(getpid());
  dir.write("run.sh", "cd " + bh_test::disk_dir() + "\nASAN_OPTIONS=detect_leaks=0 " + bh_test::bin_dir() +
                          "/pc --display=tty --log=" + dir.file("log") +
                          " --after=prompt boot\necho \"[exit $?]\"\n" + "timeout 600 " + tmux +
                          " wait-for bh-end\n");
  ASSERT_EQ(std::system((tmux + " new-session -d -x 80 -y 25 'sh " + dir.file("run.sh") + "'").c_str()), 0);
  std::string pane;
  const auto pane_has = [&](const std::string& text) {
    return bh_test::wait_for([&] {
      std::system((tmux + " capture-pane -p -t 0 > " + dir.file("pane.txt")).c_str());
      pane = dir.read("pane.txt");
      return pane.find(text) != std::string::npos;
    });
  };
  const auto keys = [&](const std::string& k) { std::system((tmux + " send-keys -t 0 " + k).c_str()); };
  // The credits, then card 3, speed 1, no music: the reader, which Esc ends.
  const bool credits = pane_has("Stargazers");
  keys("Space");
  keys("3");
  keys("1");
  keys("0");
  const bool reader = logged(dir, "start sgz34.exe") && pane_has("Byte Herald");
  keys("Escape");
  // The reader, the interpreter that ran it and boot end.
  const bool prompt = logged(dir, "exit 0", 3) && pane_has("C:\\>");
  const std::string at_prompt = pane;
  keys("kepek Enter");
  const bool menu = pane_has("Amiga 500 Plus");
  keys("Escape");
  // (A key right after Esc would make it an Alt key in a terminal.)
  const bool menu_left = logged(dir, "exit 0", 4);
  // The answer is drawn in the default colours over what the menu left (grey, not black).
  keys("ver Enter");
  const bool answered = pane_has("DOS Version 5.00");
  std::system((tmux + " capture-pane -p -e -t 0 > " + dir.file("colours.txt")).c_str());
  const std::string coloured = dir.read("colours.txt");
  const std::size_t answer = coloured.find("DOS Version 5.00");
  const std::size_t colour = coloured.rfind("\x1b[", answer);
  const std::string answer_colour = answer == std::string::npos || colour == std::string::npos
                                        ? ""
                                        : coloured.substr(colour, answer - colour);
  keys("exit Enter");
  const bool ended = pane_has("[exit");
  std::system((tmux + " kill-server 2>/dev/null").c_str());
  ASSERT_TRUE(credits && reader && prompt) << credits << reader << prompt << pane << dir.read("log");
  EXPECT_NE(at_prompt.find(kFarewell), std::string::npos) << at_prompt;
  EXPECT_LT(at_prompt.find(kFarewell), at_prompt.find("C:\\>")) << at_prompt;
  EXPECT_TRUE(menu && menu_left) << pane;
  EXPECT_TRUE(answered) << pane;
  EXPECT_TRUE(answer_colour.starts_with("\x1b[38;5;") && answer_colour != "\x1b[38;5;16m") << coloured;
  EXPECT_TRUE(ended) << pane;
  EXPECT_NE(pane.find("[exit 0]"), std::string::npos) << pane;
}

TEST(DosPrompt, InTheWindow) {
  if (!person_test::have_command("Xvfb") || !person_test::have_command("xdotool")) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  ScratchDir dir("prompt-window");
  // Keys go to the window once the program that takes them has started (the event log says so);
  // the screen at the end is in end.txt.
  // until_logged TEXT [N]: waits until the event log holds TEXT on N lines (1 unless told).
  const std::string wait_log =
      "logged() { [ \"$(grep -c \"$1\" " + dir.file("log") +
      " 2>/dev/null)\" -ge \"$2\" ]; }\n"
      "until_logged() { wait_for 60 logged \"$1\" \"${2:-1}\" || { echo \"no $1\" >> " +
      dir.file("missed") + "; return 1; }; }\n";
  dir.write(
      "run.sh",
      std::string(bh_test::kShellWaitFor) + wait_log + "cd " + bh_test::disk_dir() +
          "\nenv SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "
          "ASAN_OPTIONS=detect_leaks=0 timeout 120 " +
          bh_test::bin_dir() + "/pc --display=sdl --log=" + dir.file("log") +
          " --text-on-exit=" + dir.file("end.txt") + " --attr-on-exit=" + dir.file("end.attr") +
          " --after=prompt boot 2>" + dir.file("pc_err.txt") +
          " &\npc=$!\n"
          "found() { win=$(xdotool search --name 'Byte Herald 05' | tail -1); [ -n \"$win\" ]; }\n"
          "wait_for 60 found\n"
          "send() { xdotool windowactivate --sync $win >/dev/null 2>&1; xdotool key --window $win \"$@\"; }\n"
          "until_logged 'start boot'\nsend space 3 1 0\n"
          "until_logged 'start sgz34.exe'\nsend Escape\n"
          // The reader, the interpreter that ran it and boot end.
          "until_logged 'exit 0' 3\nsend k e p e k Return\n"
          "until_logged 'start kepek'\nsend Escape\n"
          "until_logged 'exit 0' 4\nsend v e r Return\nuntil_logged 'command ver'\n"
          "send e x i t Return\nwait $pc; echo $? > " +
          dir.file("code") + "\n");
  const std::string command =
      person_test::on_own_display(dir) + "sh " + dir.file("run.sh") + " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("out.txt");
  EXPECT_EQ(dir.read("missed"), "") << dir.read("log");
  EXPECT_EQ(dir.read("code"), "0\n") << dir.read("pc_err.txt") << dir.read("log");
  EXPECT_TRUE(has_event(dir.read("log"), "command kepek")) << dir.read("log");
  EXPECT_TRUE(has_event(dir.read("log"), "command exit")) << dir.read("log");
  const std::string end = dir.read("end.txt");
  EXPECT_NE(end.find("C:\\>"), std::string::npos) << end;
  EXPECT_TRUE(legible_on_screen(end, dir.read("end.attr"), "DOS Version 5.00"))
      << end << dir.read("end.attr");
}

}  // namespace

// SPDX-License-Identifier: MIT
// A person's run in a terminal: the launcher with the terminal front end in tmux, started in a
// folder laid out like the issue's disk, as the run command starts it, and keys typed as a person
// types them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/menus/menu_run.h"
#include "tests/support/wait_for.h"

namespace {

using bh_test::ScratchDir;

std::string shell_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class Tmux {
 public:
  // Keeps the pane for the test to read after the program: a wait on a channel nobody signals,
  // ended by the destructor's kill-server (at most ten minutes, should it be left behind).
  static std::string hold_pane() { return "timeout 600 tmux -L " + server() + " wait-for bh-end"; }
  explicit Tmux(const std::string& command) : name_(server()) {
    std::system(("tmux -L " + name_ + " new-session -d -s main -x 80 -y 25 '" + command + "'").c_str());
  }
  ~Tmux() { std::system(("tmux -L " + name_ + " kill-server 2>/dev/null").c_str()); }
  // The pane with a few rows of its history: after the end the terminal's cursor goes below the
  // last screen, which may scroll its first row into the history.
  std::string screen() const { return shell_output("tmux -L " + name_ + " capture-pane -p -S -5 -t main"); }
  void keys(const std::string& keys) const {
    std::system(("tmux -L " + name_ + " send-keys -t main " + keys).c_str());
  }
  // Waits (host time) until the screen shows `text`.
  bool shows(const std::string& text, int seconds = 20) const {
    return bh_test::wait_for([&] { return screen().find(text) != std::string::npos; }, seconds);
  }

 private:
  static std::string server() { return "bh-menus-" + std::to_string(getpid()); }
  std::string name_;
};

TEST(PersonsRun, FromTheCreditsToTheFarewellInATerminal) {
  if (std::system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "tmux is not installed";
  // The disk's programs, but no reader yet: the interpreter reports it missing.
  ScratchDir dir("person");
  dir.link_program("boot", "boot");
  dir.link_program("sgz33.com", "sgz33");
  dir.link_program("sgz35.exe", "sgz35");
  const Tmux tmux("cd " + dir.path() + " && " + bh_test::bin_dir() + "/pc --display=tty --log=" +
                  dir.file("log") + " boot; echo \"[exit $?]\"; " + Tmux::hold_pane());
  ASSERT_TRUE(tmux.shows("BYTE HERALD #05")) << tmux.screen();
  EXPECT_TRUE(tmux.shows("Stargazers módra!")) << tmux.screen();  // drawn a moment after the heading
  tmux.keys("x Space");
  ASSERT_TRUE(tmux.shows("Select your gfx card")) << tmux.screen();
  tmux.keys("2");
  ASSERT_TRUE(tmux.shows("Select your maschine speed!")) << tmux.screen();
  tmux.keys("1");
  ASSERT_TRUE(tmux.shows("Select sound output!")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("a minöség (a gép lassúsága miatt)"), std::string::npos) << tmux.screen();
  tmux.keys("2");
  ASSERT_TRUE(tmux.shows("Remélem jól szórakoztál !!!!")) << tmux.screen();
  ASSERT_TRUE(tmux.shows("[exit 0]")) << tmux.screen();
  std::vector<std::string> commands;
  for (const std::string& event : bh_test::log_events(dir.read("log"))) {
    if (event.rfind("command ", 0) == 0) commands.push_back(event.substr(8));
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"sgz33.com /a /l1 /q=sgz34.exe savage.mod", "sgz34.exe"}));
}

TEST(PersonsRun, TheIssuesDiskStartsTheReader) {
  if (std::system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "tmux is not installed";
  // The run command starts boot in the assembled disk folder; there the chain reaches the reader
  // once it is built (it has no key that ends it), else the interpreter reports it missing.
  const std::string disk = MENUS_DISK_DIR;
  const bool reader = std::filesystem::exists(disk + "/sgz34.exe");
  ScratchDir logs("person-disk");
  const Tmux tmux("cd " + disk + " && " + bh_test::bin_dir() + "/pc --display=tty --log=" + logs.file("log") +
                  " boot; echo \"[exit $?]\"; " + Tmux::hold_pane());
  ASSERT_TRUE(tmux.shows("SPACE Stargazers módra!")) << tmux.screen();
  tmux.keys("Space");
  ASSERT_TRUE(tmux.shows("Select your gfx card")) << tmux.screen();
  tmux.keys("3");
  ASSERT_TRUE(tmux.shows("Select your maschine speed!")) << tmux.screen();
  tmux.keys("2");
  ASSERT_TRUE(tmux.shows("Select sound output!")) << tmux.screen();
  tmux.keys("1");
  if (reader) {
    ASSERT_TRUE(tmux.shows("Program & Design by")) << tmux.screen();
  } else {
    ASSERT_TRUE(tmux.shows("[exit 0]")) << tmux.screen();
  }
  const auto events = bh_test::log_events(logs.read("log"));
  EXPECT_NE(std::find(events.begin(), events.end(), "command sgz33.com /b /0 /q=sgz34.exe savage.mod"),
            events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "command sgz34.exe"), events.end());
}

}  // namespace

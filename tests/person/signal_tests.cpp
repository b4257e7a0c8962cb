// SPDX-License-Identifier: MIT
// SIGTERM and SIGINT in every front end, while the picture menu waits in its viewer child: the
// launcher writes its end-of-run dumps, exits with 143 or 130, and leaves no process behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/person/own_display.h"
#include "tests/support/run_pc.h"
#include "tests/support/wait_for.h"

namespace {

using bh_test::ScratchDir;

using bh_test::wait_for;

bool have(const char* command) {
  return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Processes whose current folder is `folder`: the launcher and its children run in drive C:.
std::vector<int> processes_in(const std::string& folder) {
  std::vector<int> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::error_code link_ec;
    if (std::filesystem::read_symlink(entry.path() / "cwd", link_ec).string() == folder) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

// The viewer has been started by the menu and has set its picture's mode.
bool viewer_showing(const ScratchDir& dir) {
  const auto events = bh_test::log_events(dir.read("log"));
  const auto started = std::find(events.begin(), events.end(), "command sgz31 sgz40.exe");
  return std::any_of(started, events.end(),
                     [](const std::string& e) { return e.starts_with("mode ") && e != "mode 3"; });
}

struct SignalCase {
  const char* display;
  int signal;
  int exit_code;
};

class QuitSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignal, DumpsWrittenAndNoChildLeft) {
  const SignalCase c = GetParam();
  const std::string display = c.display;
  if (display == "sdl" && !have("Xvfb")) GTEST_SKIP() << "no Xvfb";
  if (display == "tty" && !have("tmux")) GTEST_SKIP() << "no tmux";
  ScratchDir dir("signal-" + display);
  const std::string drive = dir.file("c");
  std::filesystem::create_directories(drive);
  for (const auto& [dos_name, built] : {std::pair{"sgz39.exe", "sgz39"}, std::pair{"sgz31.exe", "pixo"}}) {
    bh_test::write_program_file(drive + "/" + dos_name, built);
  }
  std::filesystem::copy_file(bh_test::disk_dir() + "/sgz40.exe", drive + "/sgz40.exe");
  dir.write("tape", "Enter wait:600s\n");
  // The inner script becomes the launcher (exec), so its pid is the launcher's; the outer one
  // keeps the exit code.
  dir.write("inner.sh", "echo $$ > " + dir.file("pid") + "\ncd " + drive +
                            "\nexec env SDL_AUDIODRIVER=dummy "
                            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent ASAN_OPTIONS=detect_leaks=0 " +
                            bh_test::bin_dir() + "/pc --display=" + display + " --keys=" + dir.file("tape") +
                            " --log=" + dir.file("log") + " --text-on-exit=" + dir.file("end.txt") +
                            " --shot-on-exit=" + dir.file("end.png") + " sgz39\n");
  dir.write("outer.sh", "sh " + dir.file("inner.sh") + "\necho $? > " + dir.file("code.tmp") + "\nmv " +
                            dir.file("code.tmp") + " " + dir.file("code") + "\n");
  const std::string tmux = "tmux -L bh-signal-" + std::to_string(getpid());
  const std::string outer = "sh " + dir.file("outer.sh");
  std::string start;
  if (display == "none") start = outer + " </dev/null >" + dir.file("out.txt") + " 2>&1 &";
  if (display == "sdl")
    start = person_test::on_own_display(dir) + outer + " </dev/null >" + dir.file("out.txt") + " 2>&1 &";
  if (display == "tty") start = tmux + " new-session -d -x 80 -y 25 '" + outer + "'";
  ASSERT_EQ(std::system(start.c_str()), 0);

  ASSERT_TRUE(wait_for([&] { return viewer_showing(dir); })) << dir.read("log") << dir.read("out.txt");
  const int pid = std::stoi(dir.read("pid"));
  ASSERT_EQ(kill(pid, c.signal), 0);
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(dir.file("code")); })) << dir.read("log");
  if (display == "tty") std::system((tmux + " kill-server 2>/dev/null").c_str());
  EXPECT_EQ(std::stoi(dir.read("code")), c.exit_code) << dir.read("out.txt");
  EXPECT_EQ(bh_test::lines_of(dir.read("end.txt")).size(), 25u);
  EXPECT_TRUE(std::filesystem::exists(dir.file("end.png")));
  // The viewer child ended with its parent.
  EXPECT_TRUE(wait_for([&] { return processes_in(drive).empty(); }, 30));
  for (int left : processes_in(drive)) kill(left, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, QuitSignal,
                         ::testing::Values(SignalCase{"none", SIGTERM, 143}, SignalCase{"none", SIGINT, 130},
                                           SignalCase{"tty", SIGTERM, 143}, SignalCase{"sdl", SIGTERM, 143},
                                           SignalCase{"sdl", SIGINT, 130}),
                         [](const auto& info) {
                           return std::string(info.param.display) +
                                  (info.param.signal == SIGTERM ? "_term" : "_int");
                         });

}  // namespace

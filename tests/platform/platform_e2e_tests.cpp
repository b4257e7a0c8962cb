// SPDX-License-Identifier: MIT
// The platform as a person meets it: the demonstration program under the launcher with a key tape.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/run_pc.h"
#include "tests/support/wait_for.h"

namespace {

using bh_test::lines_of;
using bh_test::PcRun;
using bh_test::ScratchDir;

bool has_event(const std::vector<std::string>& events, const std::string& event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

std::vector<std::string> headless(const ScratchDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args = {"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"),
                                   "--log=" + dir.file("log")};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(PlatformDemo, KeysChildPrinterAndExitCode) {
  ScratchDir dir("demo");
  dir.link_program("demo.exe", "demo");
  dir.write("tape",
            "x Up F1 Alt+F10 Ctrl+Home text:keys.txt attr:keys_attr.txt\n"
            "{ t a b c } d text:discard.txt\n"
            "c text:child.txt k text:back.txt\n"
            "m text:missing.txt\n"
            "p printer:off p text:printer.txt printer:on\n"
            "Esc\n");
  const PcRun run = bh_test::run_pc(
      headless(dir, {"--printer=" + dir.file("lpt1"), "--text-on-exit=" + dir.file("end.txt"), "demo"}),
      dir.path());
  ASSERT_EQ(run.exit_code, 3) << run.err;

  const auto keys = lines_of(dir.read("keys.txt"));
  ASSERT_EQ(keys.size(), 25u);
  EXPECT_TRUE(keys[0].starts_with("╔══ Byte")) << keys[0];  // code page 437 shown as Unicode
  EXPECT_EQ(keys[4].substr(0, 24), "key word 7700 (extended)");
  const auto attrs = lines_of(dir.read("keys_attr.txt"));
  ASSERT_EQ(attrs.size(), 25u);
  EXPECT_EQ(attrs[4].size(), 160u);
  EXPECT_EQ(attrs[4].substr(0, 4), "0B0B");
  EXPECT_EQ(attrs[0].substr(0, 2), "1E");

  // Type-ahead: a, b and c were discarded; d was the next key.
  EXPECT_EQ(lines_of(dir.read("discard.txt"))[22].substr(0, 31), "After the discard came key 2064");

  // The child draws over the parent's screen, and the parent sees what it left.
  const auto child = lines_of(dir.read("child.txt"));
  EXPECT_NE(child[10].find("A child program"), std::string::npos);
  EXPECT_TRUE(child[0].starts_with("╔══ Byte")) << child[0];
  const auto back = lines_of(dir.read("back.txt"));
  EXPECT_NE(back[11].find("exit code 7"), std::string::npos);
  EXPECT_NE(back[20].find("Back from: demo child"), std::string::npos);

  const std::string missing = dir.read("missing.txt");
  EXPECT_NE(missing.find("Bad command or file name"), std::string::npos);
  EXPECT_NE(missing.find("Back from: nosuchprogram"), std::string::npos);

  EXPECT_EQ(dir.read("lpt1"), "Byte Herald demo: a line for the printer\r\n");
  EXPECT_NE(lines_of(dir.read("printer.txt"))[21].find("Device fault"), std::string::npos);
  EXPECT_NE(dir.read("end.txt").find("Goodbye after"), std::string::npos);

  const auto events = bh_test::log_events(dir.read("log"));
  EXPECT_TRUE(has_event(events, "key Alt+F10"));
  EXPECT_TRUE(has_event(events, "command demo child"));
  EXPECT_TRUE(has_event(events, "command nosuchprogram"));
  EXPECT_TRUE(has_event(events, "exit 7"));
  EXPECT_TRUE(has_event(events, "printer Byte Herald demo: a line for the printer\\x0D\\x0A"));
  EXPECT_TRUE(has_event(events, "exit 3"));
}

TEST(PlatformDemo, TheSameTapeGivesTheSameRun) {
  ScratchDir dir("demo-repeat");
  dir.link_program("demo.exe", "demo");
  dir.write("tape", "x c k m Esc\n");
  std::string logs[2];
  for (auto& log : logs) {
    ASSERT_EQ(bh_test::run_pc(headless(dir, {"demo"}), dir.path()).exit_code, 3);
    log = dir.read("log");
  }
  EXPECT_EQ(logs[0], logs[1]);  // time stamps included
}

TEST(PlatformDemo, QuitAndTimeLimit) {
  ScratchDir dir("demo-quit");
  dir.write("tape", "x quit\n");
  EXPECT_EQ(bh_test::run_pc(headless(dir, {"demo"}), dir.path()).exit_code, 130);
  dir.write("tape", "");
  const PcRun limited = bh_test::run_pc(headless(dir, {"--timeout=0.5", "demo"}), dir.path());
  EXPECT_EQ(limited.exit_code, 124);
  EXPECT_EQ(limited.err, "pc: the time limit of 0.5 s of machine time ran out\n");
  // The limit says where the tape stood.
  dir.write("tape", "x wait:10s Esc\n");
  const PcRun waiting = bh_test::run_pc(headless(dir, {"--timeout=2", "demo"}), dir.path());
  EXPECT_EQ(waiting.exit_code, 124);
  EXPECT_EQ(waiting.err,
            "pc: the time limit of 2 s of machine time ran out, the key tape at item 2 of 3, 'wait:10000ms', "
            "which waits for its time\n");
  // A tape that ends while the program waits for a key ends the run instead of hanging.
  dir.write("tape", "x\n");
  const PcRun stuck = bh_test::run_pc(headless(dir, {"demo"}), dir.path());
  EXPECT_EQ(stuck.exit_code, 124);
  EXPECT_NE(stuck.err.find("no key can come"), std::string::npos);
}

TEST(Launcher, BadInputStartsNothing) {
  ScratchDir dir("launcher");
  dir.write("bad.tape", "Enter Frobnicate\n");
  dir.write("long-wait.tape", "wait:1e300s quit\n");
  // A folder whose path is longer than the machine holds for a drive.
  std::string deep = dir.path();
  while (deep.size() < 1100) deep += "/" + std::string(200, 'd');
  std::filesystem::create_directories(deep);
  const std::vector<std::vector<std::string>> cases = {
      {"--keys=" + dir.file("bad.tape"), "demo"},
      {"--keys=" + dir.file("no-such.tape"), "demo"},
      {"--keys=" + dir.file("long-wait.tape"), "demo"},
      {"--keys=" + dir.path(), "demo"},  // a folder
      {"--keys=/dev/zero", "demo"},      // refused without reading it all
      {"--colour=pink", "demo"},
      {"--timeout=1e300", "demo"},
      {"--drive=D:" + dir.file("no-such-folder"), "demo"},
      {"--drive=D:" + deep, "demo"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> full = {"--display=none", "--clock=virtual", "--log=" + dir.file("log")};
    full.insert(full.end(), args.begin(), args.end());
    const PcRun run = bh_test::run_pc(full, dir.path());
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_FALSE(run.err.empty()) << args[0];
    EXPECT_EQ(dir.read("log").find("start"), std::string::npos) << args[0];  // nothing was started
  }
  const PcRun bad_tape =
      bh_test::run_pc({"--display=none", "--keys=" + dir.file("bad.tape"), "demo"}, dir.path());
  EXPECT_NE(bad_tape.err.find("line 1"), std::string::npos) << bad_tape.err;
  // Started in such a folder, drive C: could not hold it.
  const PcRun deep_start = bh_test::run_pc({"--display=none", "--clock=virtual", "demo"}, deep);
  EXPECT_EQ(deep_start.exit_code, 2);
  EXPECT_NE(deep_start.err.find("drive C:"), std::string::npos) << deep_start.err;
}

// The processes a process started, and theirs, from /proc.
std::vector<pid_t> descendants(pid_t pid) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child; children >> child;) {
      found.push_back(child);
      for (pid_t further : descendants(child)) found.push_back(further);
    }
  }
  return found;
}

// Every program runs in the launcher's own process: while the demo's child (started through the
// command interpreter) or the reader runs, the launcher has no child process; a signal ends the
// whole run with 128 + its number.
TEST(Launcher, ProgramsRunInTheLaunchersProcess) {
  struct Case {
    std::string program;
    std::string folder;  // empty: a scratch folder with the demo
    int starts;          // "start" events once the innermost program runs
  };
  const Case cases[] = {{"demo", "", 3}, {"sgz34", bh_test::disk_dir(), 1}};
  for (const Case& c : cases) {
    ScratchDir dir("launcher-one-process");
    dir.link_program("demo.exe", "demo");
    // The demo starts its child, which waits in real time for a key that never comes; the reader
    // waits at its title screen.
    dir.write("tape", c.program == "demo" ? "c\n" : "wait:60s\n");
    const std::string pc = bh_test::bin_dir() + "/pc";
    const std::vector<std::string> args = {
        pc,       "--display=none", "--clock=real", "--keys=" + dir.file("tape"), "--log=" + dir.file("log"),
        c.program};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, (c.folder.empty() ? dir.path() : c.folder).c_str());
    pid_t launcher = 0;
    ASSERT_EQ(posix_spawn(&launcher, pc.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto started = [&] {
      int starts = 0;
      for (const std::string& e : bh_test::log_events(dir.read("log"))) starts += e.rfind("start ", 0) == 0;
      return starts == c.starts;
    };
    const bool running = bh_test::wait_for(started);
    const std::vector<pid_t> processes = descendants(launcher);
    kill(launcher, SIGTERM);
    int status = 0;
    waitpid(launcher, &status, 0);
    ASSERT_TRUE(running) << c.program << "\n" << dir.read("log");
    EXPECT_TRUE(processes.empty()) << c.program << ": the launcher had " << processes.size()
                                   << " child processes";
    ASSERT_TRUE(WIFEXITED(status)) << c.program;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << c.program;
  }
}

// Runs pc in a session of its own (no controlling terminal), without a display, standard input
// from /dev/null and its output into `dir`; returns the exit code.
int run_without_terminal(const ScratchDir& dir, const std::vector<std::string>& args) {
  const std::string pc = bh_test::bin_dir() + "/pc";
  std::vector<char*> argv{const_cast<char*>(pc.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = {"TERM=xterm-256color"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
        std::strncmp(*e, "TERM=", 5) != 0)
      env_strings.emplace_back(*e);
  }
  std::vector<char*> env;
  for (auto& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pc.c_str(), &actions, &attributes, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// `pc ... > out.txt` with no display and no terminal at all: one line saying what to do, exit 2,
// and nothing started (rather than a program waiting unseen).
TEST(Launcher, WithoutADisplayOrATerminalItSaysToRunHeadless) {
  ScratchDir dir("launcher-no-terminal");
  for (const char* display : {"--display=auto", "--display=tty"}) {
    ASSERT_EQ(run_without_terminal(dir, {display, "--clock=virtual", "--log=" + dir.file("log"), "demo"}), 2)
        << display;
    const std::string err = dir.read("err.txt");
    EXPECT_NE(err.find("use --display=none"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(dir.read("log").find("start"), std::string::npos) << display;
  }
  // Headless it runs as before, its output going to the file.
  dir.write("tape", "Esc\n");
  EXPECT_EQ(
      run_without_terminal(dir, {"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"), "demo"}),
      3);
}

}  // namespace

// SPDX-License-Identifier: MIT
// The window as a person meets it on a virtual X display with a window manager: Alt+Enter twice
// gives back the window and the whole picture, the picture is enlarged by whole factors before it
// is smoothed, and the programs' console output stays out of a terminal behind the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/gifview/picture_check.h"
#include "tests/person/own_display.h"
#include "tests/support/run_pc.h"
#include "tests/support/wait_for.h"

namespace {

using bh_test::ScratchDir;
using gifview_e2e::Rgb;
using gifview_e2e::Snapshot;

bool have(const char* command) {
  return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::set<uint32_t> colours_of(const Snapshot& s) {
  std::set<uint32_t> out;
  for (const Rgb& p : s.pixels) out.insert(uint32_t{p.r} << 16 | p.g << 8 | p.b);
  return out;
}

// What the window's scripts wait for, each a shell function for wait_for: the window made and
// mapped (found, which sets $win), active, of a size, with a title that holds a text or is
// exactly one.
constexpr const char* kWindowChecks =
    "found() { win=$(xdotool search --name 'Byte Herald 05' | tail -1); "
    "[ -n \"$win\" ] && xdotool getwindowgeometry $win >/dev/null 2>&1; }\n"
    "active() { xdotool windowactivate $win 2>/dev/null; [ \"$(xdotool getactivewindow 2>/dev/null)\" = "
    "\"$win\" ]; }\n"
    "sized() { xdotool getwindowgeometry $win | grep -q \"Geometry: $1\"; }\n"
    "titled() { xdotool getwindowname $win | grep -qF \"$1\"; }\n"
    "titled_exactly() { [ \"$(xdotool getwindowname $win)\" = \"$1\" ]; }\n";

// Shell lines that wait (at most 60 s) until the window's size is WxH, and write down in
// "missed" a size never reached.
std::string until_size(const std::string& size) {
  return "wait_for 60 sized '" + size + "' || echo " + size + " >> missed\n";
}

// Runs `program` in the window under a window manager; `steps` is shell run with $win set to the
// window. The window's last frame is in window.png, the renderer's in renderer.png.
void run_in_window(const ScratchDir& dir, const std::string& program, const std::string& steps,
                   const std::string& environment = "") {
  dir.link_program("sgz39.exe", "sgz39");
  dir.link_program("sgz31.exe", "pixo");
  std::filesystem::copy_file(bh_test::disk_dir() + "/sgz40.exe", dir.file("sgz40.exe"));
  dir.write("run.sh", std::string(bh_test::kShellWaitFor) + kWindowChecks +
                          "openbox >/dev/null 2>&1 &\nwm=$!\ncd " + dir.path() + "\nenv " + environment +
                          " SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "
                          "ASAN_OPTIONS=detect_leaks=0 BH_SDL_CAPTURE=" +
                          dir.file("window.png") + " timeout 120 " + bh_test::bin_dir() +
                          "/pc --display=sdl --shot-on-exit=" + dir.file("renderer.png") + " " + program +
                          " 2>" + dir.file("pc_err.txt") +
                          " &\npc=$!\n"
                          "wait_for 60 found\n"
                          "xdotool search --name 'Byte Herald 05' > windows\n"
                          "wait_for 20 active\n" +
                          steps +
                          "xdotool key Escape\nwait $pc; echo $? > code\nkill $wm 2>/dev/null; true\n");
  const std::string command = person_test::on_own_display(dir, "1600x1200x24") + "sh " + dir.file("run.sh") +
                              " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("out.txt") << dir.read("pc_err.txt");
  ASSERT_EQ(dir.read("code"), "0\n") << dir.read("out.txt") << dir.read("pc_err.txt");
  EXPECT_EQ(dir.read("missed"), "") << "sizes the window never reached";
  // The window is made once: its title names one window.
  EXPECT_EQ(bh_test::lines_of(dir.read("windows")).size(), 1u) << dir.read("windows");
}

TEST(Window, AltEnterTwiceGivesBackTheWindowAndTheWholePicture) {
  if (!have("Xvfb") || !have("xdotool") || !have("openbox")) GTEST_SKIP() << "no Xvfb, xdotool or openbox";
  ScratchDir dir("window-fullscreen");
  run_in_window(dir, "sgz39",
                until_size("960x720") + "xdotool key alt+Return\n" + until_size("1600x1200") +
                    "xdotool key alt+Return\n" + until_size("960x720"));
  const Snapshot window = gifview_e2e::read_png(dir.file("window.png"));
  ASSERT_TRUE(window.ok);
  EXPECT_EQ(window.width, 960);
  EXPECT_EQ(window.height, 720);
  // 720x400 fills the window: the first title's red bar starts with a blank cell (row 3, column
  // 31), the screen's corners are black.
  const auto at_cell = [&](int col, int row) {
    return window.at((col * 9 + 4) * 960 / 720, (row * 16 + 8) * 720 / 400);
  };
  EXPECT_EQ(at_cell(30, 2), (Rgb{0xAA, 0, 0}));
  EXPECT_EQ(at_cell(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(at_cell(79, 24), (Rgb{0, 0, 0}));
  EXPECT_EQ(at_cell(46, 2), (Rgb{0xAA, 0, 0}));
}

// Shell lines that wait (at most 60 s) until the window's title holds TEXT, and write down in
// "missed" a title never shown.
std::string until_title(const std::string& text) {
  return "wait_for 60 titled '" + text + "' || echo '" + text + "' >> missed\n";
}

TEST(Window, TheTitleSaysWhatAKeyTurnedOnAndWhichKeyTurnsItOff) {
  if (!have("Xvfb") || !have("xdotool") || !have("openbox")) GTEST_SKIP() << "no Xvfb, xdotool or openbox";
  ScratchDir dir("window-title");
  run_in_window(dir, "sgz39",
                until_size("960x720") + "xdotool key ctrl+F10\n" +
                    until_title("Byte Herald 05 - mouse captured (Ctrl+F10 releases)") +
                    "xdotool key ctrl+F10\nxdotool key ctrl+alt+shift+F5\n" +
                    until_title("Byte Herald 05 - recording (Ctrl+Alt+Shift+F5 stops)") +
                    "xdotool getwindowname $win > title.txt\nxdotool key ctrl+alt+shift+F5\n" +
                    "wait_for 60 titled_exactly 'Byte Herald 05' || echo plain >> missed\n",
                "XDG_DATA_HOME=" + dir.path());
  // The capture was released before the recording began: the title names only the recording.
  EXPECT_EQ(dir.read("title.txt"), "Byte Herald 05 - recording (Ctrl+Alt+Shift+F5 stops)\n");
}

TEST(Window, TextEnlargedByLessThanTwoIsSmoothed) {
  if (!have("Xvfb") || !have("xdotool") || !have("openbox")) GTEST_SKIP() << "no Xvfb, xdotool or openbox";
  // 720x400 text in 960x720 is enlarged by less than two: the remainder is smoothed, so colours
  // between the text's appear. (The whole factors themselves: SdlView.SharpBilinear...)
  ScratchDir text("window-text");
  run_in_window(text, "sgz39", until_size("960x720"));
  const auto text_colours = colours_of(gifview_e2e::read_png(text.file("renderer.png")));
  const auto window_colours = colours_of(gifview_e2e::read_png(text.file("window.png")));
  EXPECT_GT(window_colours.size(), text_colours.size() + 10);
}

TEST(Window, ConsoleOutputStaysOutOfTheTerminalBehindTheWindow) {
  if (!have("Xvfb") || !have("tmux")) GTEST_SKIP() << "no Xvfb or tmux";
  ScratchDir dir("window-console");
  std::filesystem::copy_file(bh_test::disk_dir() + "/sgz40.exe", dir.file("sgz40.exe"));
  dir.write("tape", "idle Enter\n");
  const std::string pc =
      "env SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "
      "ASAN_OPTIONS=detect_leaks=0 " +
      bh_test::bin_dir() + "/pc --display=sdl --keys=" + dir.file("tape") + " pixo sgz40.exe";
  // Standard output a pipe: the programs' output is copied only when asked (--console=stdout).
  const std::string x = person_test::on_own_display(dir);
  ASSERT_EQ(std::system(("cd " + dir.path() + " && " + x + pc + " | cat > piped.txt 2>&1").c_str()), 0);
  EXPECT_EQ(dir.read("piped.txt").find("Loading Picture"), std::string::npos) << dir.read("piped.txt");
  const std::string asked =
      std::string(pc).replace(pc.find(" --display=sdl"), 14, " --display=sdl --console=stdout");
  ASSERT_EQ(std::system(("cd " + dir.path() + " && " + x + asked + " | cat > asked.txt 2>&1").c_str()), 0);
  EXPECT_NE(dir.read("asked.txt").find("Loading Picture"), std::string::npos) << dir.read("asked.txt");
  // Standard output a terminal: nothing of the programs' shows there.
  const std::string tmux = "tmux -L bh-console-" + std::to_string(getpid());
  // The pane stays for the test to read: a wait on a channel nobody signals, ended by the test's
  // kill-server (at most ten minutes, should it be left behind).
  dir.write("run.sh", "cd " + dir.path() + "\n" + x + pc + "\necho \"[exit $?]\"\ntimeout 600 " + tmux +
                          " wait-for bh-end\n");
  ASSERT_EQ(std::system((tmux + " new-session -d -x 80 -y 25 'sh " + dir.file("run.sh") + "'").c_str()), 0);
  std::string screen;
  bh_test::wait_for([&] {
    std::system((tmux + " capture-pane -p -t 0 > " + dir.file("pane.txt")).c_str());
    screen = dir.read("pane.txt");
    return screen.find("[exit") != std::string::npos;
  });
  std::system((tmux + " kill-server 2>/dev/null").c_str());
  EXPECT_NE(screen.find("[exit 0]"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Loading Picture"), std::string::npos) << screen;
}

}  // namespace

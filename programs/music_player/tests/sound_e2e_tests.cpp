// SPDX-License-Identifier: MIT
// The stand-in as the start-up program runs it, under the launcher: it plays when the window's
// front end has a sound device and is silent without one, and runs its program either way.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "programs/music_player/tests/square_module.h"
#include "tests/support/run_pc.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path dir;
  explicit Scratch(const std::string& name)
      : dir(fs::temp_directory_path() / ("bh_sgz33_" + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    bh_test::write_program_file(dir / "sgz33.com", "sgz33");
    const auto module = sgz33_test::square_wave_module();
    std::ofstream(dir / "square.mod", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    // No wait first: the launcher starts the program once the window and its sound are open.
    std::ofstream(dir / "tape") << "\"sgz33.com /a /l1 /q=echo square.mod\" Enter wait:300ms "
                                   "\"exit\" Enter\n";
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the launcher at the DOS prompt in the folder; its output (the console text too) goes to
  // out.txt.
  int run(const std::string& prefix, const std::string& display) const {
    const std::string d = dir.string();
    const std::string command = "cd " + d + " && " + prefix + " timeout 60 " + std::getenv("BH_BIN") +
                                "/pc --display=" + display + " --console=stdout --keys=" + d + "/tape > " +
                                d + "/out.txt 2>&1";
    return std::system(command.c_str());
  }
};

constexpr const char* kModuleReport = "square.mod: \"square test\", 4 channels";

bool programs_built() {
  const char* bin = std::getenv("BH_BIN");
  return bin != nullptr && fs::exists(fs::path(bin) / "pc") && fs::exists(fs::path(bin) / "sgz33");
}

TEST(StandInSound, PlaysThroughTheWindowsSoundDevice) {
  if (!programs_built()) GTEST_SKIP() << "pc and sgz33 are not built";
  const char* display = std::getenv("DISPLAY");
  const bool have_display = display != nullptr && *display != '\0';
  if (!have_display && std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no X display";
  Scratch scratch("window");
  // SDL's dummy sound device opens everywhere; no session bus and no leak report for the graphics
  // drivers (see the window's own tests).
  const std::string prefix = std::string(have_display ? "" : "xvfb-run -a -s '-screen 0 1280x1024x24' ") +
                             "env SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "
                             "ASAN_OPTIONS=detect_leaks=0";
  ASSERT_EQ(scratch.run(prefix, "sdl"), 0) << scratch.read("out.txt");
  const std::string out = scratch.read("out.txt");
  EXPECT_NE(out.find(std::string("sgz33 stand-in, playing: ") + kModuleReport + "\r\nECHO is on"),
            std::string::npos)
      << out;
}

TEST(StandInSound, SilentWithoutAFrontEndThatSounds) {
  if (!programs_built()) GTEST_SKIP() << "pc and sgz33 are not built";
  Scratch scratch("none");
  ASSERT_EQ(scratch.run("", "none"), 0) << scratch.read("out.txt");
  const std::string out = scratch.read("out.txt");
  EXPECT_NE(out.find(std::string("sgz33 stand-in, silent: ") + kModuleReport + "\r\nECHO is on"),
            std::string::npos)
      << out;
}

// A module larger than the player takes is refused with its message before it is read: a file
// of a gigabyte (sparse, so it takes no room) costs the run no more memory than a small one.
TEST(StandInSound, AModuleTooLargeIsRefusedUnread) {
  if (!programs_built()) GTEST_SKIP() << "pc and sgz33 are not built";
  Scratch scratch("large");
  const auto module = sgz33_test::square_wave_module();
  for (const auto& [name, size] : {std::pair<std::string, std::uintmax_t>{"big.mod", std::uintmax_t{1} << 30},
                                   {"over.mod", (std::uintmax_t{8} << 20) + 1}}) {
    SCOPED_TRACE(name);
    std::ofstream(scratch.dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    fs::resize_file(scratch.dir / name, size);
    std::ofstream(scratch.dir / "tape")
        << "\"sgz33.com /a /l1 /q=echo " << name << "\" Enter \"exit\" Enter\n";
    ASSERT_EQ(scratch.run("", "none"), 0) << scratch.read("out.txt");
    const std::string out = scratch.read("out.txt");
    EXPECT_NE(out.find("sgz33 stand-in, silent: " + name +
                       " is too large for the player (more than 8 MB)\r\n"
                       "ECHO is on"),
              std::string::npos)
        << out;
    fs::remove(scratch.dir / name);
  }
  if (bh_test::built_with_address_sanitizer()) return;
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_LT(children.ru_maxrss, 200 * 1024) << "peak KiB of a run";  // a gigabyte read would be 1 GB
}

}  // namespace

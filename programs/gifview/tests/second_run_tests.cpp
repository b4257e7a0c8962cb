// SPDX-License-Identifier: MIT
// The viewer's entry run twice as programs of one machine in the test's process: after a first run
// that locked a mode, gave a row another mode number, marked a file in its menu, showed it and
// raised the red of the palette, the second run's menu and picture are those of the same run on a
// fresh machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_device.h"
#include "platform/dos/exec.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/tape/tape.h"
#include "programs/gifview/entry.h"
#include "tests/support/gif_pictures.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

class ViewerTwice : public ::testing::Test {
 protected:
  fs::path folder;

  void start_machine(const std::string& tape) {
    folder = fs::temp_directory_path() / ("bh_gifview_twice_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    write("A.GIF", bh_test::band_picture(640, 480, 256, {3, 2}, 60000));
    write("B.GIF", bh_test::band_picture(320, 200, 16, {5, 1}, 60000));
    pc::MachineOptions options = bh_test::in_process_options();
    options.drives = {{'C', folder.string()}};
    bh_test::make_in_process_machine(options);
    ASSERT_FALSE(pc::load_tape(pc::machine(), tape, folder.string()).has_value());
  }

  void write(const std::string& name, const std::optional<bh_test::Bytes>& bytes) const {
    ASSERT_TRUE(bytes.has_value());
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }

  std::string read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The viewer's entry as a program of the machine, as DOS exec runs it; its exit code.
  static int run_pixo(std::vector<std::string> words) {
    words.insert(words.begin(), "C:\\PIXO.EXE");
    const pc::ProgramModule viewer{"pixo",
                                   [](int argc, char** argv) -> int { gifview::run_viewer(argc, argv); }};
    return pc::run_program_module(viewer, words);
  }

  void TearDown() override {
    pc::release_machine();
    fs::remove_all(folder);
  }
};

TEST_F(ViewerTwice, SecondRunStartsAsOnAFreshMachine) {
  const std::string second = "attr:menu.attr Enter shot:picture.png Enter Esc";
  start_machine(second);
  EXPECT_EQ(run_pixo({"*.GIF"}), 0);
  const std::string menu = read("menu.attr"), picture = read("picture.png");
  ASSERT_FALSE(menu.empty());
  ASSERT_FALSE(picture.empty());
  pc::release_machine();

  start_machine("Down Space attr:marked.attr Enter F2 shot:first.png Enter Esc " + second);
  EXPECT_EQ(run_pixo({"/LEGA480", "/VGA480,0X30", "*.GIF"}), 0);
  EXPECT_NE(read("marked.attr"), menu) << "the first run marked a file";
  EXPECT_NE(read("first.png"), picture) << "the first run showed its own mode and colours";
  EXPECT_EQ(run_pixo({"*.GIF"}), 0);
  EXPECT_EQ(read("menu.attr"), menu);
  EXPECT_EQ(read("picture.png"), picture);
}

}  // namespace

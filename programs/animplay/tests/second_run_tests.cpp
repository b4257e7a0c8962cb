// SPDX-License-Identifier: MIT
// The player's entry run twice as programs of one machine in the test's process: after a first run
// from a script that changed every kind of setting, jumped and ended by Esc, the second run plays
// its animation as the same run does on a fresh machine (the frame log: the same pictures and
// palettes at the same retraces after its first frame).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disk/intro/lpf_encoder.h"
#include "platform/dos/dos_device.h"
#include "platform/dos/exec.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/tape/tape.h"
#include "programs/animplay/entry.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

uint64_t fill_hash(uint8_t value) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < lpf::kFrameBytes; ++i) h = (h ^ value) * 0x100000001B3ull;
  return h;
}

// An animation of frames filled with first, first + 1, ...
lpf::Bytes fills_file(uint8_t first, int frames) {
  std::vector<lpf::Bytes> records = {
      formats::make_record(formats::whole_frame_body(lpf::Frame(lpf::kFrameBytes, first)))};
  for (int k = 1; k < frames; ++k) {
    const lpf::Frame before(lpf::kFrameBytes, static_cast<uint8_t>(first + k - 1));
    const lpf::Frame after(lpf::kFrameBytes, static_cast<uint8_t>(first + k));
    records.push_back(formats::make_record(formats::delta_body(formats::encode_delta(before, after))));
  }
  lpf::FileOptions o;
  for (int i = 0; i < 256; ++i) o.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 0};
  return lpf::write_lpf(records, o);
}

struct Frame {
  int fill = -1;
  uint32_t dac = 0;
  uint64_t retrace = 0;  // after the first frame of the animation
  bool operator==(const Frame&) const = default;
};

class PlayerTwice : public ::testing::Test {
 protected:
  fs::path folder;

  void start_machine(const std::string& tape) {
    folder = fs::temp_directory_path() / ("bh_animplay_twice_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    write("A.ANM", fills_file(10, 5));
    write("B.ANM", fills_file(40, 3));
    std::ofstream(folder / "TWICE.SCR")
        << "-passes 3 -pt 2 -dr 9\n-rate 7 -loops 3 a.anm -w\nb.anm\n-plain a.anm\n";
    pc::MachineOptions options = bh_test::in_process_options();
    options.adapter = pc::AdapterKind::vga;
    options.drives = {{'C', folder.string()}};
    options.log_file = (folder / "LOG").string();
    options.frames = "log";
    bh_test::make_in_process_machine(options);
    ASSERT_FALSE(pc::load_tape(pc::machine(), tape, folder.string()).has_value());
  }

  void write(const std::string& name, const lpf::Bytes& bytes) const {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The player's entry as a program of the machine, as DOS exec runs it; its exit code.
  static int run_animplay(std::vector<std::string> words) {
    words.insert(words.begin(), "C:\\ANIMPLAY.EXE");
    const pc::ProgramModule player{"animplay",
                                   [](int argc, char** argv) -> int { animplay::program_entry(argc, argv); }};
    return pc::run_program_module(player, words);
  }

  std::string log() const {
    std::ifstream in(folder / "LOG");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The animation's frames the log shows from `from` on.
  std::vector<Frame> frames_from(std::size_t from) const {
    std::vector<Frame> frames;
    std::istringstream in(log().substr(from));
    std::string line;
    while (std::getline(in, line)) {
      uint64_t ms = 0, retrace = 0, pixels = 0;
      uint32_t dac = 0;
      if (std::sscanf(line.c_str(), "%" SCNu64 " frame %" SCNu64 " p=%" SCNx64 " d=%x", &ms, &retrace,
                      &pixels, &dac) != 4) {
        continue;
      }
      for (int v = 10; v < 50; ++v) {
        if (pixels == fill_hash(static_cast<uint8_t>(v))) frames.push_back({v, dac, retrace});
      }
    }
    for (std::size_t i = frames.size(); i-- > 0;) frames[i].retrace -= frames[0].retrace;
    return frames;
  }

  void TearDown() override {
    pc::release_machine();
    fs::remove_all(folder);
  }
};

TEST_F(PlayerTwice, SecondRunPlaysAsOnAFreshMachine) {
  start_machine("wait:3s Esc");
  EXPECT_EQ(run_animplay({"a.anm", "-w"}), 0);
  const std::vector<Frame> expected = frames_from(0);
  // The first frame drawn (its palette still black), then in its colours, then four more.
  ASSERT_EQ(expected.size(), 6u) << log();
  pc::release_machine();

  start_machine("wait:1s Right wait:8s Esc wait:3s Esc");
  EXPECT_EQ(run_animplay({"@twice.scr"}), 0);
  const std::size_t second = log().size();
  EXPECT_NE(frames_from(0), expected) << "the first run played otherwise";
  EXPECT_EQ(run_animplay({"a.anm", "-w"}), 0);
  EXPECT_EQ(frames_from(second), expected) << log();
}

}  // namespace

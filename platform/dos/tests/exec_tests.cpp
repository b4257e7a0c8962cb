// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "formats/program_file.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/program.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

using testing::DosMachine;
namespace fs = std::filesystem;

fs::path g_result;  // where the probe writes what it sees

void hooked_handler(Registers&) {}

// The program module PROBE.EXE names, run by the tests below as a DOS child: it appends what it
// sees (its largest free block, its argv and its command tail) to the result file and ends with
// code 7. With "crash" it fails underneath (a host exception); with "nested" it runs itself once
// more first; with "mode13" it leaves the display in mode 13h; with "untidy" it hooks int 1Ch,
// leaves a file open and interrupts disabled, and ends through terminate_program.
int probe_main(int argc, char** argv) {
  uint16_t segment = 0, largest = 0;
  dos_allocate(0xFFFF, segment, largest);
  const uint8_t* psp = MK_FP(current_program().psp, 0).host(256);
  const std::string arg = argc > 1 ? argv[1] : "";
  std::ofstream(g_result, std::ios::app)
      << "largest=" << largest << " argv=" << argv[0] << (argc > 1 ? "|" + arg : "") << " tail=["
      << std::string(reinterpret_cast<const char*>(psp + 0x81), psp[0x80]) << "]\n";
  if (arg == "crash") throw std::runtime_error("the host ran out of something");
  if (arg == "mode13") {
    Registers r;
    r.ax = 0x0013;
    int86(0x10, r);
  }
  if (arg == "nested") {
    int inner = 0;
    dos_exec("probe.exe", "inner", inner);
  }
  if (arg == "untidy") {
    setvect(0x1C, hooked_handler);
    uint16_t handle = 0;
    dos_create("LEFT.TXT", 0, handle);
    disable();
    terminate_program(3);
  }
  return 7;
}

constexpr ProgramModule kTestPrograms[] = {{"probe", probe_main}};

class Exec : public DosMachine {
 protected:
  void SetUp() override {
    DosMachine::SetUp();
    set_program_table(kTestPrograms);
    const std::vector<uint8_t> file = formats::program_file_bytes("probe");
    write_file("PROBE.EXE", std::string(file.begin(), file.end()));
    result = base / "probe.txt";
    g_result = result;
  }
  void TearDown() override {
    set_program_table({});
    DosMachine::TearDown();
  }
  std::vector<std::string> probe_lines() {
    std::ifstream in(result);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static unsigned largest_of(const std::string& line) {
    return static_cast<unsigned>(std::stoul(line.substr(line.find('=') + 1)));
  }
  static uint16_t largest_free() {
    uint16_t segment = 0, largest = 0;
    dos_allocate(0xFFFF, segment, largest);
    return largest;
  }
  fs::path result;
};

TEST_F(Exec, ChildHasLessMemoryAndEverythingComesBack) {
  const uint16_t before = largest_free();
  int code = 0;
  ASSERT_EQ(dos_exec("Probe.Exe", "one two", code), kDosOk);
  EXPECT_EQ(code, 7);
  const auto lines = probe_lines();
  ASSERT_EQ(lines.size(), 1u);
  const unsigned child = largest_of(lines[0]);
  EXPECT_LT(child, before - kImageParagraphs);
  EXPECT_GT(child, before - kImageParagraphs - 16u);  // and its environment, little more
  EXPECT_NE(lines[0].find("argv=C:\\PROBE.EXE|one tail=[ one two]"), std::string::npos) << lines[0];
  EXPECT_EQ(largest_free(), before);
  const std::string log = event_log();
  EXPECT_NE(log.find(" start Probe.Exe one two\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" exit 7\n"), std::string::npos) << log;
}

TEST_F(Exec, EachLevelOfNestingHasLessMemory) {
  const uint16_t before = largest_free();
  int code = 0;
  ASSERT_EQ(dos_exec("PROBE.EXE", "nested", code), kDosOk);
  const auto lines = probe_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(largest_of(lines[1]), largest_of(lines[0]) - kImageParagraphs);
  EXPECT_EQ(largest_free(), before);
}

TEST_F(Exec, ACrashedChildLeavesTheMachineUsable) {
  const uint16_t before = largest_free();
  int code = 0;
  ASSERT_EQ(dos_exec("PROBE.EXE", "crash", code), kDosOk);
  EXPECT_EQ(code, 255);
  EXPECT_EQ(largest_free(), before);  // its blocks are freed by the parent
  ASSERT_EQ(dos_exec("PROBE.EXE", "again", code), kDosOk);
  EXPECT_EQ(code, 7);
}

// However a child ends, DOS gives back what it held: its vectors, its files, the interrupt flag.
TEST_F(Exec, AnUntidyChildsHooksFilesAndFlagAreTakenBack) {
  const InterruptHandler timer_hook = getvect(0x1C);
  uint16_t mine = 0;
  ASSERT_EQ(dos_create("MINE.TXT", 0, mine), kDosOk);
  const uint16_t before = largest_free();
  int code = 0;
  ASSERT_EQ(dos_exec("PROBE.EXE", "untidy", code), kDosOk);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(getvect(0x1C), timer_hook);
  EXPECT_TRUE(interrupts_enabled());
  EXPECT_EQ(largest_free(), before);
  // Its file is closed (it can be deleted and made again at once), the parent's stays open.
  EXPECT_EQ(dos_delete("LEFT.TXT"), kDosOk);
  uint16_t written = 0;
  EXPECT_EQ(dos_write(mine, "still mine", 10, written), kDosOk);
  EXPECT_EQ(written, 10);
  EXPECT_EQ(dos_close(mine), kDosOk);
}

// The parent's view of the video window is made afresh when a child ends: a child that changed the
// mode must not leave the parent writing through the window of the old mode.
TEST_F(Exec, AChildsModeChangeReachesTheParentsVideoWindow) {
  MachineState& m = machine();
  ASSERT_EQ(video_state(m).kind, VideoKind::text);  // no window: A0000h is plain memory
  int code = 0;
  ASSERT_EQ(dos_exec("PROBE.EXE", "mode13", code), kDosOk);
  ASSERT_EQ(video_state(m).mode, 0x13);
  const uint8_t plain_before = m.memory[0xA0000 + 321];
  pokeb(0xA000, 321, 0x2A);
  EXPECT_EQ(video_state(m).vram[321], 0x2A);  // chain-4: byte 321 of the packed picture
  EXPECT_EQ(m.memory[0xA0000 + 321], plain_before);
  EXPECT_EQ(peekb(0xA000, 321), 0x2A);
  // And back: the parent's own mode set closes the window again.
  Registers r;
  r.ax = 0x0003;
  int86(0x10, r);
  pokeb(0xA000, 5, 0x77);
  EXPECT_EQ(m.memory[0xA0005], 0x77);
}

TEST_F(Exec, NoRoomForTheImageIsError8) {
  uint16_t segment = 0, largest = 0;
  dos_allocate(0xFFFF, segment, largest);
  ASSERT_EQ(dos_allocate(largest - kImageParagraphs + 8, segment, largest), kDosOk);
  int code = 0;
  EXPECT_EQ(dos_exec("PROBE.EXE", "", code), kDosNoMemory);
  EXPECT_TRUE(probe_lines().empty());
  // The interpreter needs far less: COMMAND.COM /C still runs, and reports the program's failure.
  const std::string out =
      captured_output([&] { EXPECT_EQ(dos_exec("\\COMMAND.COM", "/C probe", code), kDosOk); });
  EXPECT_EQ(out, "Program too big to fit in memory\r\n");
  dos_free(segment);
  ASSERT_EQ(dos_allocate(0xFFFF, segment, largest), kDosNoMemory);
  ASSERT_EQ(dos_allocate(largest - 8, segment, largest), kDosOk);
  EXPECT_EQ(dos_exec("\\COMMAND.COM", "/C echo hi", code), kDosNoMemory);
  dos_free(segment);
}

// Only a program file naming a module of the table runs: any other file, a host executable among
// them, is an invalid format.
TEST_F(Exec, MissingFilesAndFilesThatNameNoModule) {
  write_file("TEXT.EXE", "not a program");
  const std::vector<uint8_t> other = formats::program_file_bytes("nothing");
  write_file("OTHER.EXE", std::string(other.begin(), other.end()));
  fs::copy_file("/proc/self/exe", root / "HOST.EXE");
  fs::permissions(root / "HOST.EXE", fs::perms::owner_all);
  int code = 0;
  EXPECT_EQ(dos_exec("nothere.exe", "", code), kDosFileNotFound);
  EXPECT_EQ(dos_exec("nodir\\probe.exe", "", code), kDosPathNotFound);
  EXPECT_EQ(dos_exec("text.exe", "", code), 11);
  EXPECT_EQ(dos_exec("other.exe", "", code), 11);
  EXPECT_EQ(dos_exec("host.exe", "", code), 11);
  EXPECT_TRUE(probe_lines().empty());
}

TEST_F(Exec, CommandInterpreterRunsItsProgramsAsChildren) {
  int code = 0;
  const std::string out =
      captured_output([&] { ASSERT_EQ(dos_exec("c:\\command.com", "/c echo hi there", code), kDosOk); });
  EXPECT_EQ(out, "hi there\r\n");
  const std::string log = event_log();
  EXPECT_NE(log.find(" start c:\\command.com /c echo hi there\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" command echo hi there\n"), std::string::npos) << log;
  // A program started by the interpreter is its child: the interpreter's block is below it.
  const uint16_t before = largest_free();
  ASSERT_EQ(dos_exec("\\COMMAND.COM", "/C probe one", code), kDosOk);
  EXPECT_EQ(code, 7);
  const auto lines = probe_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(largest_of(lines[0]), before - kImageParagraphs - kInterpreterParagraphs);
  EXPECT_NE(lines[0].find("argv=C:\\PROBE.EXE|one tail=[ one]"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace pc

// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

using testing::DosMachine;
namespace fs = std::filesystem;

constexpr const char* kProbeVariable = "BH_DOS_PROBE";

// Started as a DOS child by the tests below (a copy of this test executable with BH_DOS_PROBE
// naming a result file), this executable is a small program instead: it appends what it sees
// (its largest free block, its argv and its command tail) to the file and ends with code 7. With
// "crash" it dies without leaving; with "nested" it runs itself once more first; with "mode13" it
// leaves the display in mode 13h.
int run_as_probe() {
  const char* result = std::getenv(kProbeVariable);
  if (result == nullptr || !attach_inherited_machine()) return 0;
  connect_machine();
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(cmdline, word, '\0');) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int code = 7;
  try {
    dos_enter_program(static_cast<int>(words.size()), argv.data());
    uint16_t segment = 0, largest = 0;
    dos_allocate(0xFFFF, segment, largest);
    const uint8_t* psp = MK_FP(current_program().psp, 0).host(256);
    std::ofstream(result, std::ios::app)
        << "largest=" << largest << " argv=" << words[0] << (words.size() > 1 ? "|" + words[1] : "")
        << " tail=[" << std::string(reinterpret_cast<const char*>(psp + 0x81), psp[0x80]) << "]\n";
    if (words.size() > 1 && words[1] == "crash") std::abort();
    if (words.size() > 1 && words[1] == "mode13") {
      Registers r;
      r.ax = 0x0013;
      int86(0x10, r);
    }
    if (words.size() > 1 && words[1] == "nested") {
      int inner = 0;
      dos_exec("probe.exe", "inner", inner);
    }
  } catch (const ProgramEnded& ended) {
    code = ended.exit_code;
  }
  dos_leave_program(code);
  release_machine();
  std::_Exit(code);
}
const int g_probe = run_as_probe();

class Exec : public DosMachine {
 protected:
  void SetUp() override {
    DosMachine::SetUp();
    fs::copy_file("/proc/self/exe", root / "PROBE.EXE");
    fs::permissions(root / "PROBE.EXE", fs::perms::owner_all);
    result = base / "probe.txt";
    setenv(kProbeVariable, result.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(kProbeVariable);
    DosMachine::TearDown();
  }
  std::vector<std::string> probe_lines() {
    std::ifstream in(result);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static unsigned largest_of(const std::string& line) { return std::stoul(line.substr(line.find('=') + 1)); }
  static uint16_t largest_free() {
    uint16_t segment = 0, largest = 0;
    dos_allocate(0xFFFF, segment, largest);
    return largest;
  }
  fs::path result;
};

TEST_F(Exec, ChildHasLessMemoryAndEverythingComesBack) {
  (void)g_probe;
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

// The parent's view of the video window is made afresh when a child ends: a child that changed the
// mode must not leave the parent writing through the window of the old mode.
TEST_F(Exec, AChildsModeChangeReachesTheParentsVideoWindow) {
  MachineState& m = machine();
  ASSERT_EQ(m.video.kind, VideoKind::text);  // no window: A0000h is plain memory
  int code = 0;
  ASSERT_EQ(dos_exec("PROBE.EXE", "mode13", code), kDosOk);
  ASSERT_EQ(m.video.mode, 0x13);
  const uint8_t plain_before = m.memory[0xA0000 + 321];
  pokeb(0xA000, 321, 0x2A);
  EXPECT_EQ(m.video.vram[321], 0x2A);  // chain-4: byte 321 of the packed picture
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

TEST_F(Exec, MissingOrNonExecutableFiles) {
  write_file("TEXT.EXE", "not a program");
  int code = 0;
  EXPECT_EQ(dos_exec("nothere.exe", "", code), kDosFileNotFound);
  EXPECT_EQ(dos_exec("nodir\\probe.exe", "", code), kDosPathNotFound);
  EXPECT_EQ(dos_exec("text.exe", "", code), 11);
}

TEST_F(Exec, CommandInterpreterRunsInThisProcess) {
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

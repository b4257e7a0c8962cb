// SPDX-License-Identifier: MIT
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/devices/keys.h"
#include "platform/dos/disk_faults.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/exec.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

// The program's int 24h handler: records what DOS told it and answers from a script.
struct HandlerCall {
  uint8_t ah, al;
  uint16_t di;
};
std::vector<HandlerCall> g_calls;
std::vector<uint8_t> g_answers;

void recording_handler(Registers& r) {
  g_calls.push_back({r.ah(), r.al(), r.di});
  const std::size_t i = g_calls.size() - 1;
  r.set_al(i < g_answers.size() ? g_answers[i] : 3);
}

// As the viewer's handler: it never returns to DOS but ends the program with code 2.
void ending_handler(Registers&) {
  terminate_program(2);
}

class FailDisk : public testing::DosMachine {
 protected:
  std::string fail_disk() const override { return rule; }
  void SetUp() override {
    g_calls.clear();
    g_answers.clear();
    DosMachine::SetUp();
    write_file("DATA.BIN", "0123456789");
  }
  void TearDown() override {
    setvect(0x24, nullptr);
    DosMachine::TearDown();
  }
  uint16_t read_some(uint16_t handle, std::string& got) {
    char buffer[4] = {};
    uint16_t done = 0;
    const uint16_t error = dos_read(handle, buffer, sizeof buffer, done);
    got.assign(buffer, done);
    return error;
  }
  std::string rule;
};

class FailSecondRead : public FailDisk {
 protected:
  FailSecondRead() { rule = "read:2"; }
};

TEST_F(FailSecondRead, RetryAsksTheHandlerAndGoesOn) {
  g_answers = {1};  // retry
  setvect(0x24, recording_handler);
  uint16_t handle = 0;
  ASSERT_EQ(dos_open("data.bin", kOpenRead, handle), kDosOk);
  std::string got;
  ASSERT_EQ(read_some(handle, got), kDosOk);
  EXPECT_EQ(got, "0123");
  ASSERT_EQ(read_some(handle, got), kDosOk);  // failed once, retried as the third read
  EXPECT_EQ(got, "4567");
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].ah & 0x80, 0);  // a disk error
  EXPECT_EQ(g_calls[0].ah & 0x01, 0);  // while reading
  EXPECT_EQ(g_calls[0].al, 2);         // drive C:
  EXPECT_EQ(g_calls[0].di, 0x0B);      // read fault
  dos_close(handle);
}

TEST_F(FailSecondRead, FailAnswerReturnsError83AndIgnoreReadsNothing) {
  g_answers = {3};
  setvect(0x24, recording_handler);
  uint16_t handle = 0;
  std::string got;
  ASSERT_EQ(dos_open("data.bin", kOpenRead, handle), kDosOk);
  ASSERT_EQ(read_some(handle, got), kDosOk);
  EXPECT_EQ(read_some(handle, got), kDosFailOnInt24);
  EXPECT_EQ(read_some(handle, got), kDosOk);  // only the second read was to fail
  EXPECT_EQ(got, "4567");
  dos_close(handle);
}

TEST_F(FailSecondRead, DefaultHandlerFails) {
  uint16_t handle = 0;
  std::string got;
  ASSERT_EQ(dos_open("data.bin", kOpenRead, handle), kDosOk);
  ASSERT_EQ(read_some(handle, got), kDosOk);
  EXPECT_EQ(read_some(handle, got), kDosFailOnInt24);
  dos_close(handle);
}

TEST_F(FailSecondRead, AHandlerMayEndTheProgram) {
  setvect(0x24, ending_handler);
  uint16_t handle = 0;
  std::string got;
  ASSERT_EQ(dos_open("data.bin", kOpenRead, handle), kDosOk);
  ASSERT_EQ(read_some(handle, got), kDosOk);
  try {
    read_some(handle, got);
    ADD_FAILURE() << "the handler did not end the program";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 2);
  }
  dos_close(handle);
}

class FailWritesOfOneFile : public FailDisk {
 protected:
  FailWritesOfOneFile() { rule = "write:save.pcx,write:3"; }
};

TEST_F(FailWritesOfOneFile, EveryWriteOfThatFileFails) {
  g_answers = {1, 1, 3, 0};  // retry twice, then fail; then ignore
  setvect(0x24, recording_handler);
  uint16_t save = 0, other = 0, done = 0;
  ASSERT_EQ(dos_create("SAVE.PCX", 0, save), kDosOk);
  ASSERT_EQ(dos_create("OTHER.PCX", 0, other), kDosOk);
  EXPECT_EQ(dos_write(save, "abc", 3, done), kDosFailOnInt24);  // writes 1 to 3: the first and its retries
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].ah & 0x81, 0x01);                // a disk error while writing
  EXPECT_EQ(g_calls[0].di, 0x0A);                       // write fault
  EXPECT_EQ(dos_write(other, "abc", 3, done), kDosOk);  // write 4
  EXPECT_EQ(done, 3);
  EXPECT_EQ(dos_write(save, "abc", 3, done), kDosOk);  // ignored: nothing written
  EXPECT_EQ(done, 0);
  dos_close(save);
  dos_close(other);
  EXPECT_EQ(read_host("SAVE.PCX"), "");
  EXPECT_EQ(read_host("OTHER.PCX"), "abc");
}

class FullDisk : public FailDisk {
 protected:
  FullDisk() { rule = "full:10"; }
};

TEST_F(FullDisk, WritesGetWhatFitsWithoutACriticalError) {
  setvect(0x24, recording_handler);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dos_create("BIG.DAT", 0, handle), kDosOk);
  EXPECT_EQ(dos_write(handle, "12345678", 8, done), kDosOk);
  EXPECT_EQ(done, 8);
  EXPECT_EQ(dos_write(handle, "12345678", 8, done), kDosOk);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(dos_write(handle, "1", 1, done), kDosOk);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(g_calls.empty());
  dos_close(handle);
}

TEST(FailDiskRule, Grammar) {
  struct Case {
    const char* rule;
    bool ok;
  };
  const Case cases[] = {{"", true},
                        {"read:1", true},
                        {"write:12,read:3", true},
                        {"write:SAVE.PCX", true},
                        {"full:0", true},
                        {"read:0", false},
                        {"write:", false},
                        {"erase:1", false},
                        {"write:a\\b.txt", false},
                        {"read:1,", true},
                        {"write:bad name", false}};
  for (const Case& c : cases) {
    DosState dos;
    EXPECT_EQ(!parse_fail_disk_rule(c.rule, dos).has_value(), c.ok) << c.rule;
  }
  DosState dos;
  ASSERT_FALSE(parse_fail_disk_rule("read:2,read:SUN.GIF", dos));
  EXPECT_FALSE(disk_fault_on_read(dos, "MOON.GIF"));
  EXPECT_TRUE(disk_fault_on_read(dos, "MOON.GIF"));
  EXPECT_FALSE(disk_fault_on_read(dos, "MOON.GIF"));
  EXPECT_TRUE(disk_fault_on_read(dos, "SUN.GIF"));
  EXPECT_FALSE(disk_fault_on_write(dos, "SUN.GIF"));
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

void quiet_break(Registers&) {}

TEST_F(FailSecondRead, VectorsSavedWith35hComeBackWith25h) {
  Registers get;
  get.ax = 0x3524;
  int86(0x21, get);
  setvect(0x24, recording_handler);
  Registers set;
  set.ax = 0x2524;
  set.ds = get.es;
  set.dx = get.bx;
  int86(0x21, set);  // the DOS handler again: it fails without asking anyone
  uint16_t handle = 0;
  std::string got;
  ASSERT_EQ(dos_open("data.bin", kOpenRead, handle), kDosOk);
  ASSERT_EQ(read_some(handle, got), kDosOk);
  EXPECT_EQ(read_some(handle, got), kDosFailOnInt24);
  EXPECT_TRUE(g_calls.empty());
  dos_close(handle);
  setvect(0x23, quiet_break);
  set.ax = 0x2523;
  set.ds = set.dx = 0;
  int86(0x21, set);
  EXPECT_NE(getvect(0x23), quiet_break);
}

// ---- A file made by create takes its name only when it is closed whole.

// The names in the drive's folder, hidden ones included.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReplaceOnClose : public FailDisk {};

namespace fs = std::filesystem;

TEST_F(ReplaceOnClose, TheNameHoldsTheOldFileUntilTheNewOneIsClosed) {
  write_file("OLD.DAT", "old");
  fs::permissions(root / "OLD.DAT", fs::perms::owner_read | fs::perms::owner_write);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dos_create("OLD.DAT", 0, handle), kDosOk);
  EXPECT_EQ(read_host("OLD.DAT"), "old");
  EXPECT_EQ(dos_write(handle, "new file", 8, done), kDosOk);
  EXPECT_EQ(read_host("OLD.DAT"), "old");
  // Reading back through the handle sees what was written.
  uint32_t position = 0;
  ASSERT_EQ(dos_seek(handle, 0, kSeekSet, position), kDosOk);
  char back[8] = {};
  ASSERT_EQ(dos_read(handle, back, sizeof back, done), kDosOk);
  EXPECT_EQ(std::string(back, done), "new file");
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"DATA.BIN", "OLD.DAT"}));
  EXPECT_EQ(dos_close(handle), kDosOk);
  EXPECT_EQ(read_host("OLD.DAT"), "new file");
  EXPECT_EQ(fs::status(root / "OLD.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A new name appears only at the close.
  ASSERT_EQ(dos_create("NEW.DAT", 0, handle), kDosOk);
  EXPECT_FALSE(fs::exists(root / "NEW.DAT"));
  EXPECT_EQ(dos_close(handle), kDosOk);
  EXPECT_EQ(read_host("NEW.DAT"), "");
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"DATA.BIN", "NEW.DAT", "OLD.DAT"}));
}

TEST_F(ReplaceOnClose, AProgramThatEndsWithoutClosingPutsWhatItWroteInPlace) {
  write_file("OLD.DAT", "old");
  uint16_t handle = 0, other = 0, done = 0;
  ASSERT_EQ(dos_create("OLD.DAT", 0, handle), kDosOk);
  ASSERT_EQ(dos_create("NEW.DAT", 0, other), kDosOk);
  EXPECT_EQ(dos_write(handle, "whole", 5, done), kDosOk);
  dos_leave_program(0);
  EXPECT_EQ(read_host("OLD.DAT"), "whole");
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"DATA.BIN", "NEW.DAT", "OLD.DAT"}));
}

void breaking_off(Registers&) {
  terminate_program(3);
}

TEST_F(ReplaceOnClose, AProgramItsBreakHandlerEndsLeavesTheOldFile) {
  write_file("OLD.DAT", "old");
  setvect(0x23, breaking_off);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dos_create("OLD.DAT", 0, handle), kDosOk);
  EXPECT_EQ(dos_write(handle, "half", 4, done), kDosOk);
  ASSERT_TRUE(keyboard_push(0x2E03));  // Ctrl+C, seen by the console input
  try {
    Registers r;
    r.ax = 0x0100;
    int86(0x21, r);
    ADD_FAILURE() << "the break handler did not end the program";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 3);
  }
  dos_leave_program(3);
  setvect(0x23, nullptr);
  EXPECT_EQ(read_host("OLD.DAT"), "old");
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"DATA.BIN", "OLD.DAT"}));
}

class ReplaceOnAFullDisk : public ReplaceOnClose {
 protected:
  ReplaceOnAFullDisk() { rule = "full:6"; }
};

TEST_F(ReplaceOnAFullDisk, AShortWriteDropsTheNewFile) {
  write_file("OLD.DAT", "old");
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dos_create("OLD.DAT", 0, handle), kDosOk);
  EXPECT_EQ(dos_write(handle, "12345678", 8, done), kDosOk);
  EXPECT_EQ(done, 6);
  EXPECT_EQ(dos_close(handle), kDosOk);
  EXPECT_EQ(read_host("OLD.DAT"), "old");
  ASSERT_EQ(dos_create("NEW.DAT", 0, handle), kDosOk);
  EXPECT_EQ(dos_write(handle, "1", 1, done), kDosOk);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dos_close(handle), kDosOk);
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"DATA.BIN", "OLD.DAT"}));
}

class ReplaceWithAWriteFault : public ReplaceOnClose {
 protected:
  ReplaceWithAWriteFault() { rule = "write:2,write:5"; }
};

TEST_F(ReplaceWithAWriteFault, RetriedWritesKeepTheFileAFailedOneDropsIt) {
  write_file("A.DAT", "old a");
  write_file("B.DAT", "old b");
  g_answers = {1};  // write 2 retried: write 3 goes through
  setvect(0x24, recording_handler);
  uint16_t a = 0, done = 0;
  ASSERT_EQ(dos_create("A.DAT", 0, a), kDosOk);
  EXPECT_EQ(dos_write(a, "1", 1, done), kDosOk);
  EXPECT_EQ(dos_write(a, "2", 1, done), kDosOk);
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(dos_close(a), kDosOk);
  EXPECT_EQ(read_host("A.DAT"), "12");
  // A handler that ends the program: the half-made file goes with it.
  setvect(0x24, ending_handler);
  uint16_t b = 0;
  ASSERT_EQ(dos_create("B.DAT", 0, b), kDosOk);
  EXPECT_EQ(dos_write(b, "x", 1, done), kDosOk);  // write 4
  try {
    dos_write(b, "y", 1, done);  // write 5
    ADD_FAILURE() << "the handler did not end the program";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 2);
  }
  dos_leave_program(2);
  EXPECT_EQ(read_host("B.DAT"), "old b");
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"A.DAT", "B.DAT", "DATA.BIN"}));
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST(FailDiskRule, NumbersTooLargeAndTheMachinesEndings) {
  const struct {
    const char* rule;
    bool ok;
  } cases[] = {{"write:99999999999999999999", false},
               {"read:4294967296", false},
               {"kill:99999999999999999999", false},
               {"write:4294967295", true},
               {"hold:3", true},
               {"hold:0", false},
               {"stray:2", true},
               {"stray:x", false},
               {"no-tmpfile", true},
               {"no-tmpfile:1", false},
               {"no-tmpfile,kill:4", true}};
  for (const auto& c : cases) {
    DosState dos;
    EXPECT_EQ(!parse_fail_disk_rule(c.rule, dos).has_value(), c.ok) << c.rule;
  }
  DosState dos;
  ASSERT_FALSE(parse_fail_disk_rule("write:99", dos));
  EXPECT_FALSE(disk_without_tmpfile(dos));
  ASSERT_FALSE(parse_fail_disk_rule("write:99,no-tmpfile", dos));
  EXPECT_TRUE(disk_without_tmpfile(dos));
}

// A program broken off in the middle of its saves: a file it wrote whole and one it was still
// writing, neither closed. Write 3 is the one the rule fails.
class BrokenOff : public FailDisk {
 protected:
  BrokenOff() { rule = "write:3"; }
  void SetUp() override {
    FailDisk::SetUp();
    write_file("OLD.DAT", "old");
    write_file("WHOLE.DAT", "old whole");
    uint16_t done = 0;
    ASSERT_EQ(dos_create("WHOLE.DAT", 0, whole), kDosOk);
    ASSERT_EQ(dos_write(whole, "all of it", 9, done), kDosOk);
    ASSERT_EQ(dos_create("OLD.DAT", 0, half), kDosOk);
    ASSERT_EQ(dos_write(half, "ha", 2, done), kDosOk);
  }
  void TearDown() override {
    machine().flags.quit_requested.store(0);
    FailDisk::TearDown();
  }
  // Runs `ending`, which must end the program with `code`; DOS then closes what it left open.
  void expect_ended(const std::function<void()>& ending, int code) {
    try {
      ending();
      ADD_FAILURE() << "the program was not ended";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.exit_code, code);
    }
    dos_leave_program(code);
  }
  void expect_old_files() {
    EXPECT_EQ(read_host("OLD.DAT"), "old");
    EXPECT_EQ(read_host("WHOLE.DAT"), "old whole");
    EXPECT_EQ(folder_names(root), (std::vector<std::string>{"DATA.BIN", "OLD.DAT", "WHOLE.DAT"}));
  }
  uint16_t whole = 0, half = 0;
};

TEST_F(BrokenOff, TheMachinesEndAtTheNextCallLeavesTheOldFiles) {
  // A signal, Ctrl+F9, the window closed or the time limit: the quit the front end asks for.
  machine().flags.quit_code.store(143);
  machine().flags.quit_requested.store(1);
  expect_ended(
      [] {
        Registers r;
        r.ax = 0x3000;
        int86(0x21, r);
      },
      143);
  expect_old_files();
}

TEST_F(BrokenOff, AStrayAccessLeavesTheOldFiles) {
  expect_ended([] { (void)MK_FP(0xFFFF, 0x0010).read(0); }, kStrayAccessExitCode);
  expect_old_files();
}

uint8_t g_answer = 0;
void answering_handler(Registers& r) {
  r.set_al(g_answer);
}

TEST_F(BrokenOff, AbortOfAWriteFaultLeavesTheOldFiles) {
  g_answer = 2;  // Abort
  setvect(0x24, answering_handler);
  uint16_t done = 0;
  expect_ended([&] { dos_write(half, "lf", 2, done); }, 0);
  expect_old_files();
}

TEST_F(BrokenOff, AFailedWriteAnsweredFailAndAnEndOfItsOwnKeepsTheWholeFile) {
  g_answer = 3;  // Fail: the program is told, and ends by itself without closing
  setvect(0x24, answering_handler);
  uint16_t done = 0;
  EXPECT_EQ(dos_write(half, "lf", 2, done), kDosFailOnInt24);
  expect_ended([] { terminate_program(1); }, 1);
  EXPECT_EQ(read_host("OLD.DAT"), "old");
  EXPECT_EQ(read_host("WHOLE.DAT"), "all of it");
}

// A child whose entry returns with its save open has it put in place; one the host's exception
// ends (memory, say) has it dropped.
int saving_child(int, char**) {
  uint16_t handle = 0, done = 0;
  if (dos_create("CHILD.DAT", 0, handle) != kDosOk) return 9;
  dos_write(handle, "new child", 9, done);
  return 0;
}
int failing_child(int argc, char** argv) {
  saving_child(argc, argv);
  throw std::runtime_error("no memory");
}

TEST_F(ReplaceOnClose, AChildThatReturnsKeepsItsSaveOneAHostExceptionEndsDropsIt) {
  write_file("CHILD.DAT", "old child");
  EXPECT_EQ(run_program_module({"failing", failing_child}, {"C:\\FAILING.EXE"}), 255);
  EXPECT_EQ(read_host("CHILD.DAT"), "old child");
  EXPECT_EQ(run_program_module({"saving", saving_child}, {"C:\\SAVING.EXE"}), 0);
  EXPECT_EQ(read_host("CHILD.DAT"), "new child");
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"CHILD.DAT", "DATA.BIN"}));
}

// What DOS answers about a read-only file, as a count of wrong answers (for a child process).
int wrong_read_only_answers() {
  int wrong = 0;
  uint16_t handle = 0, done = 0;
  wrong += dos_create("LOCKED.DAT", 0, handle) != kDosAccessDenied;
  wrong += dos_open("LOCKED.DAT", kOpenWrite, handle) != kDosAccessDenied;
  wrong += dos_open("LOCKED.DAT", kOpenReadWrite, handle) != kDosAccessDenied;
  if (dos_open("LOCKED.DAT", kOpenRead, handle) == kDosOk) {
    wrong += dos_write(handle, "x", 1, done) != kDosAccessDenied;
    dos_close(handle);
  } else {
    ++wrong;
  }
  // A new file beside it is made as ever.
  if (dos_create("FREE.DAT", 0, handle) == kDosOk) {
    wrong += dos_close(handle) != kDosOk;
  } else {
    ++wrong;
  }
  return wrong;
}

TEST_F(ReplaceOnClose, AReadOnlyFileIsNeverReplacedWhoeverRunsTheMachine) {
  write_file("LOCKED.DAT", "kept");
  fs::permissions(root / "LOCKED.DAT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(wrong_read_only_answers(), 0) << (geteuid() == 0 ? "as root" : "as a user");
  EXPECT_EQ(read_host("LOCKED.DAT"), "kept");
  if (geteuid() != 0) return;
  // Root: the same answers for a user, in a child process that has given root up.
  fs::remove(root / "FREE.DAT");
  fs::permissions(root, fs::perms::all);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(wrong_read_only_answers());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "as a user";
  EXPECT_EQ(read_host("LOCKED.DAT"), "kept");
}

}  // namespace
}  // namespace pc

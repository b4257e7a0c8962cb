// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <vector>

#include "platform/devices/keys.h"
#include "platform/dos/disk_faults.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/tests/dos_fixture.h"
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

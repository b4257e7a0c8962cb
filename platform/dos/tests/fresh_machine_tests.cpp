// SPDX-License-Identifier: MIT
// A process that makes one machine after another (the in-process tests, the fuzz targets) starts
// each with nothing of the one before: no program, open file, search or hooked vector.
#include <unistd.h>

#include <string>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/tests/dos_fixture.h"

namespace pc {
namespace {

using testing::DosMachine;
namespace fs = std::filesystem;

// The descriptors of this process open on `path`.
int descriptors_on(const fs::path& path) {
  int count = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd", ec)) {
    if (fs::read_symlink(e.path(), ec) == path) ++count;
  }
  return count;
}

void hooked_tick(Registers&) {}

TEST_F(DosMachine, NextMachineInTheSameProcessStartsWithNothingOfTheLast) {
  // The first machine is dropped in the middle of its program: a file open, a search under way,
  // a vector hooked.
  write_file("KEEP.TXT", "kept");
  write_file("ONE.TXT", "1");
  write_file("TWO.TXT", "2");
  uint16_t handle = 0;
  ASSERT_EQ(dos_open("KEEP.TXT", kOpenRead, handle), kDosOk);
  ASSERT_EQ(descriptors_on(root / "KEEP.TXT"), 1);
  FindData search;
  ASSERT_EQ(dos_find_first("*.TXT", 0, search), kDosOk);
  setvect(0x1C, hooked_tick);
  release_machine();

  // The second machine's drive C: is another folder.
  const fs::path second = base / "second";
  fs::create_directories(second);
  options_.drives = {{'C', second.string()}};
  bh_test::make_in_process_machine(options_);

  EXPECT_EQ(descriptors_on(root / "KEEP.TXT"), 0);
  EXPECT_FALSE(program_running());
  EXPECT_NE(getvect(0x1C), hooked_tick);
  char name[] = "C:\\SECOND.EXE";
  char* argv[] = {name, nullptr};
  dos_enter_program(1, argv);
  EXPECT_EQ(peek(current_program().psp, 0x16), 0) << "a parent from the first machine";
  // The old search does not go on in a listing of the first machine's folder.
  EXPECT_EQ(dos_find_next(search), kDosNoMoreFiles);
  // Every file handle (5-19) is free.
  for (int i = 0; i < 15; ++i) {
    uint16_t h = 0;
    ASSERT_EQ(dos_create("F" + std::to_string(i) + ".DAT", 0, h), kDosOk) << "file " << i;
  }
}

}  // namespace
}  // namespace pc

// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/devices/keys.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

using testing::DosMachine;
namespace fs = std::filesystem;

TEST_F(DosMachine, CreateWriteSeekReadRenameDelete) {
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dos_create("c:\\Out.Dat", 0, handle), kDosOk);
  EXPECT_GE(handle, 5);
  ASSERT_EQ(dos_write(handle, "Hello, DOS!", 11, done), kDosOk);
  EXPECT_EQ(done, 11);
  uint32_t position = 0;
  ASSERT_EQ(dos_seek(handle, 7, kSeekSet, position), kDosOk);
  EXPECT_EQ(position, 7u);
  ASSERT_EQ(dos_write(handle, "dos", 3, done), kDosOk);
  ASSERT_EQ(dos_seek(handle, -4, kSeekEnd, position), kDosOk);
  EXPECT_EQ(position, 7u);
  ASSERT_EQ(dos_write(handle, "", 0, done), kDosOk);  // a write of nothing cuts the file here
  ASSERT_EQ(dos_close(handle), kDosOk);
  EXPECT_EQ(dos_close(handle), kDosInvalidHandle);
  EXPECT_EQ(read_host("OUT.DAT"), "Hello, ");  // new files get upper-case host names

  ASSERT_EQ(dos_open("out.dat", kOpenRead, handle), kDosOk);
  char buffer[32] = {};
  ASSERT_EQ(dos_read(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "Hello, ");
  ASSERT_EQ(dos_read(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(done, 0);                                            // end of file
  EXPECT_EQ(dos_write(handle, "x", 1, done), kDosAccessDenied);  // opened for reading
  ASSERT_EQ(dos_close(handle), kDosOk);

  EXPECT_EQ(dos_rename("OUT.DAT", "\\renamed.txt"), kDosOk);
  EXPECT_EQ(dos_rename("nothere.txt", "x.txt"), kDosFileNotFound);
  write_file("Other.TXT", "o");
  EXPECT_EQ(dos_rename("renamed.txt", "OTHER.TXT"), kDosAccessDenied);  // the target exists
  EXPECT_EQ(read_host("RENAMED.TXT"), "Hello, ");
  EXPECT_EQ(dos_delete("Renamed.Txt"), kDosOk);
  EXPECT_EQ(dos_delete("renamed.txt"), kDosFileNotFound);
  EXPECT_FALSE(fs::exists(root / "RENAMED.TXT"));
}

TEST_F(DosMachine, OpenFindsHostNamesOfAnyCase) {
  write_file("Pics/Sunset.Gif", "GIF87a");
  write_file("a picture.gif", "GIF89a");
  const struct {
    const char* path;
    uint16_t error;
    const char* content;
  } cases[] = {
      {"PICS\\SUNSET.GIF", kDosOk, "GIF87a"},
      {"pics/sunset.gif", kDosOk, "GIF87a"},
      {"APICTU~1.GIF", kDosOk, "GIF89a"},
      {"a picture.gif", kDosPathNotFound, nullptr},
      {"pics\\none.gif", kDosFileNotFound, nullptr},
      {"none\\sunset.gif", kDosPathNotFound, nullptr},
      {"pics", kDosAccessDenied, nullptr},
      {"d:\\sunset.gif", kDosInvalidDrive, nullptr},
  };
  for (const auto& c : cases) {
    uint16_t handle = 0;
    EXPECT_EQ(dos_open(c.path, kOpenRead, handle), c.error) << c.path;
    if (c.error != kDosOk) continue;
    char buffer[8] = {};
    uint16_t done = 0;
    EXPECT_EQ(dos_read(handle, buffer, 6, done), kDosOk);
    EXPECT_EQ(std::string(buffer, done), c.content) << c.path;
    dos_close(handle);
  }
}

TEST_F(DosMachine, TooManyOpenFiles) {
  write_file("A.TXT", "a");
  std::vector<uint16_t> handles;
  uint16_t handle = 0, error = kDosOk;
  while ((error = dos_open("a.txt", kOpenRead, handle)) == kDosOk && handles.size() < 40)
    handles.push_back(handle);
  EXPECT_EQ(error, kDosTooManyFiles);
  EXPECT_EQ(handles.size(), 15u);  // handles 5 to 19
  for (uint16_t h : handles) dos_close(h);
}

std::set<std::string> find_all(std::string_view pattern, uint8_t attributes) {
  std::set<std::string> names;
  FindData found;
  for (uint16_t e = dos_find_first(pattern, attributes, found); e == kDosOk; e = dos_find_next(found)) {
    names.insert(found.name);
  }
  return names;
}

TEST_F(DosMachine, FindFirstAndNextByPatternAndAttributes) {
  write_file("SUN.GIF", "123456");
  write_file("moon.gif", "");
  write_file("Moon.pcx", "");
  write_file("readme", "");
  write_file(".hidden.gif", "");
  write_file("Pics/deep.gif", "");
  using Names = std::set<std::string>;
  EXPECT_EQ(find_all("*.GIF", 0), (Names{"MOON.GIF", "SUN.GIF"}));
  EXPECT_EQ(find_all("*.gif", kAttrHidden), (Names{"HIDDEN~1.GIF", "MOON.GIF", "SUN.GIF"}));
  EXPECT_EQ(find_all("M*.*", 0), (Names{"MOON.GIF", "MOON.PCX"}));
  EXPECT_EQ(find_all("????.*", 0), (Names{"MOON.GIF", "MOON.PCX", "SUN.GIF"}));  // ? matches the padding
  EXPECT_EQ(find_all("*", 0), (Names{"README"}));
  EXPECT_EQ(find_all("*.*", 0), (Names{"MOON.GIF", "MOON.PCX", "README", "SUN.GIF"}));
  EXPECT_EQ(find_all("*.*", kAttrDirectory), (Names{"MOON.GIF", "MOON.PCX", "PICS", "README", "SUN.GIF"}));
  EXPECT_EQ(find_all("pics\\*.*", kAttrDirectory), (Names{".", "..", "DEEP.GIF"}));
  EXPECT_EQ(find_all("sun.gif", 0), (Names{"SUN.GIF"}));

  FindData found;
  ASSERT_EQ(dos_find_first("sun.gif", 0, found), kDosOk);
  EXPECT_EQ(found.size, 6u);
  EXPECT_EQ(found.attributes, kAttrArchive);
  EXPECT_NE(found.date, 0);
  EXPECT_EQ(dos_find_next(found), kDosNoMoreFiles);
  EXPECT_EQ(dos_find_next(found), kDosNoMoreFiles);
  EXPECT_EQ(dos_find_first("*.XYZ", 0, found), kDosNoMoreFiles);
  EXPECT_EQ(dos_find_first("nodir\\*.*", 0, found), kDosPathNotFound);
  EXPECT_EQ(dos_find_first("*.*", kAttrVolume, found), kDosNoMoreFiles);  // host folders have no label
}

TEST_F(DosMachine, TwoSearchesGoOnIndependently) {
  for (const char* name : {"A1.GIF", "A2.GIF", "B1.PCX", "B2.PCX"}) write_file(name, "");
  FindData gifs, pcxs;
  ASSERT_EQ(dos_find_first("*.GIF", 0, gifs), kDosOk);
  ASSERT_EQ(dos_find_first("*.PCX", 0, pcxs), kDosOk);
  EXPECT_STREQ(gifs.name, "A1.GIF");
  EXPECT_STREQ(pcxs.name, "B1.PCX");
  ASSERT_EQ(dos_find_next(gifs), kDosOk);
  ASSERT_EQ(dos_find_next(pcxs), kDosOk);
  EXPECT_STREQ(gifs.name, "A2.GIF");
  EXPECT_STREQ(pcxs.name, "B2.PCX");
}

TEST_F(DosMachine, ChdirAndCurrentDirectory) {
  write_file("Pics/Deep/x.gif", "");
  std::string cwd;
  ASSERT_EQ(dos_get_cwd(0, cwd), kDosOk);
  EXPECT_EQ(cwd, "");
  ASSERT_EQ(dos_chdir("pics\\deep"), kDosOk);
  ASSERT_EQ(dos_get_cwd(3, cwd), kDosOk);
  EXPECT_EQ(cwd, "PICS\\DEEP");
  uint16_t handle = 0;
  ASSERT_EQ(dos_open("X.GIF", kOpenRead, handle), kDosOk);
  dos_close(handle);
  EXPECT_EQ(dos_chdir("..\\..\\.."), kDosPathNotFound);
  EXPECT_EQ(dos_chdir("x.gif"), kDosPathNotFound);
  ASSERT_EQ(dos_chdir("\\"), kDosOk);
  ASSERT_EQ(dos_get_cwd(0, cwd), kDosOk);
  EXPECT_EQ(cwd, "");
  EXPECT_EQ(dos_get_drive(), 2);
  dos_set_drive(0);  // A: is not mapped: the drive stays
  EXPECT_EQ(dos_get_drive(), 2);
  EXPECT_EQ(dos_get_cwd(1, cwd), kDosInvalidDrive);
}

TEST_F(DosMachine, MemoryBlocksThroughInt21) {
  uint16_t segment = 0, largest = 0;
  EXPECT_EQ(dos_allocate(0xFFFF, segment, largest), kDosNoMemory);
  const uint16_t free_at_start = largest;
  // The program's own image and environment came out of the 560 KiB the options gave (and the
  // room of the launcher's command interpreter, which a program started directly does not have).
  const uint16_t shell = kInterpreterParagraphs + kEnvironmentParagraphs + 2;
  EXPECT_LE(free_at_start, 560 * 64 + shell - kImageParagraphs - 2);
  EXPECT_GT(free_at_start, 560 * 64 + shell - kImageParagraphs - 16);
  ASSERT_EQ(dos_allocate(0x1000, segment, largest), kDosOk);
  uint16_t second = 0;
  ASSERT_EQ(dos_allocate(0x1000, second, largest), kDosOk);
  EXPECT_EQ(dos_allocate(0xFFFF, second, largest), kDosNoMemory);
  EXPECT_EQ(largest, free_at_start - 0x2002);
  EXPECT_EQ(dos_resize(segment, 0x2000, largest), kDosNoMemory);
  EXPECT_EQ(largest, 0x1000);
  EXPECT_EQ(dos_resize(segment, 0x800, largest), kDosOk);
  EXPECT_EQ(dos_free(segment), kDosOk);
  EXPECT_EQ(dos_free(segment), kDosInvalidBlock);
  EXPECT_EQ(dos_free(0x1234), kDosInvalidBlock);
  // The block is machine memory the program may use.
  ASSERT_EQ(dos_allocate(0x10, segment, largest), kDosOk);
  std::memset(MK_FP(segment, 0).host(0x100), 0xAB, 0x100);
  EXPECT_EQ(peekb(segment, 0xFF), 0xAB);
}

TEST_F(DosMachine, NearHeapLivesInMachineMemory) {
  const std::size_t largest = near_largest_free();
  EXPECT_GT(largest, 50000u);
  EXPECT_LT(largest, 65536u);
  char* a = static_cast<char*>(near_malloc(1000));
  char* odd = static_cast<char*>(near_malloc(3));
  char* b = static_cast<char*>(near_malloc(2000));
  ASSERT_TRUE(a && odd && b);
  // Aligned for any record, as a C library's malloc gives.
  for (const char* p : {a, odd, b}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  near_free(odd);
  EXPECT_EQ(near_malloc(largest), nullptr);
  std::strcpy(a, "near");
  const FarPtr far = far_of(a);
  EXPECT_EQ(far.read(0), 'n');
  EXPECT_EQ(far.host(4), reinterpret_cast<uint8_t*>(a));
  near_free(a);
  near_free(b);
  EXPECT_EQ(near_largest_free(), largest);
  void* all = near_malloc(largest);
  EXPECT_NE(all, nullptr);
  near_free(all);
  // A file read straight into a near-heap buffer (no host copy in between).
  write_file("DATA.BIN", std::string(3000, 'z'));
  uint16_t handle = 0, done = 0;
  char* buffer = static_cast<char*>(near_malloc(4000));
  ASSERT_EQ(dos_open("data.bin", kOpenRead, handle), kDosOk);
  ASSERT_EQ(dos_read(handle, buffer, 4000, done), kDosOk);
  EXPECT_EQ(done, 3000);
  EXPECT_EQ(buffer[2999], 'z');
  dos_close(handle);
  near_free(buffer);
}

TEST_F(DosMachine, ConsoleOutputIsCopiedToTheHost) {
  const std::string out = captured_output([] {
    dos_put_string("text\r\n");
    dos_put_char('!');
    Registers r;
    r.ax = 0x0900;
    const FarPtr at = far_of(near_malloc(16));
    const char dollar[] = "dollar$ignored";
    copy_to_far(at, reinterpret_cast<const uint8_t*>(dollar), sizeof dollar);
    r.ds = at.segment();
    r.dx = at.offset();
    int86(0x21, r);
  });
  EXPECT_EQ(out, "text\r\n!dollar");
}

// The first `n` characters of text row `row` of the screen.
std::string screen_row(int row, int n) {
  std::string text;
  for (int col = 0; col < n; ++col)
    text += static_cast<char>(peekb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2)));
  return text;
}

TEST_F(DosMachine, ConsoleExpandsTabsToTheNextMultipleOfEightColumns) {
  Registers mode;
  mode.ax = 0x0003;
  int86(0x10, mode);
  const auto int21 = [](uint16_t ax, uint16_t dx) {
    Registers r;
    r.ax = ax;
    r.dx = dx;
    int86(0x21, r);
  };
  // 02h, 06h, 09h and 40h to the console, each on its own row.
  int21(0x0200, 'a');
  int21(0x0200, '\t');
  int21(0x0200, 'b');
  dos_put_string("\r\n");
  int21(0x0600, '\t');
  int21(0x0600, 'c');
  dos_put_string("\r\n");
  const FarPtr at = far_of(near_malloc(32));
  const char dollar[] = "1234567\t8\t\tz$";
  copy_to_far(at, reinterpret_cast<const uint8_t*>(dollar), sizeof dollar);
  Registers r;
  r.ax = 0x0900;
  r.ds = at.segment();
  r.dx = at.offset();
  int86(0x21, r);
  dos_put_string("\r\n12345678\tx\r\n");
  EXPECT_EQ(screen_row(0, 10), "a       b ");
  EXPECT_EQ(screen_row(1, 10), "        c ");
  EXPECT_EQ(screen_row(2, 26), "1234567 8               z ");
  EXPECT_EQ(screen_row(3, 18), "12345678        x ");
}

TEST_F(DosMachine, ConsoleInputGivesExtendedKeysInTwoCalls) {
  ASSERT_TRUE(keyboard_push(0x1E61));  // a
  ASSERT_TRUE(keyboard_push(0x4800));  // Up
  EXPECT_EQ(dos_read_key(), 'a');
  EXPECT_EQ(dos_read_key(), 0);
  EXPECT_EQ(dos_read_key(), 0x48);
  Registers r;
  r.ax = 0x0600;
  r.dx = 0x00FF;
  int86(0x21, r);
  EXPECT_TRUE(r.zero());  // nothing waiting
}

int g_breaks = 0;
void counting_break(Registers&) {
  ++g_breaks;
}

TEST_F(DosMachine, CtrlCAtConsoleInputCallsInt23) {
  g_breaks = 0;
  setvect(0x23, counting_break);
  ASSERT_TRUE(keyboard_push(0x2E03));  // Ctrl+C
  ASSERT_TRUE(keyboard_push(0x1E61));
  EXPECT_EQ(dos_read_key(), 'a');  // 08h: the handler returned, so the wait went on
  EXPECT_EQ(g_breaks, 1);
  ASSERT_TRUE(keyboard_push(0x2E03));
  Registers r;
  r.ax = 0x0700;  // 07h does not check
  int86(0x21, r);
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(g_breaks, 1);
  setvect(0x23, nullptr);
  ASSERT_TRUE(keyboard_push(0x2E03));
  Registers restore;
  restore.ax = 0x2523;
  int86(0x21, restore);  // the DOS handler again: it ends the program
  try {
    dos_read_key();
    ADD_FAILURE() << "Ctrl+C did not end the program";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 0);
  }
}

TEST_F(DosMachine, EnvironmentAndVersion) {
  EXPECT_EQ(dos_getenv("comspec").value_or(""), "\\COMMAND.COM");
  EXPECT_FALSE(dos_getenv("PATH"));
  Registers r;
  r.ax = 0x3000;
  int86(0x21, r);
  EXPECT_EQ(r.al(), 5);
  const DosDate date = dos_get_date();
  EXPECT_GE(date.year, 2000);
  EXPECT_GE(date.month, 1);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST_F(DosMachine, ALinkToTheExecutableIsNoEntryOfTheDrive) {
  // The disk's program files are files of the drive; a link out of it, even to this very
  // executable, is not there for DOS: not opened, made, deleted or renamed through.
  const fs::path self = fs::canonical("/proc/self/exe");
  const auto size = fs::file_size(self);
  fs::create_symlink(self, root / "prog.exe");
  uint16_t handle = 0;
  EXPECT_EQ(dos_open("PROG.EXE", kOpenRead, handle), kDosFileNotFound);
  EXPECT_EQ(dos_open("prog.exe", kOpenReadWrite, handle), kDosFileNotFound);
  EXPECT_NE(dos_delete("prog.exe"), kDosOk);
  EXPECT_NE(dos_rename("prog.exe", "other.exe"), kDosOk);
  EXPECT_EQ(fs::file_size(self), size);
  EXPECT_TRUE(fs::is_symlink(root / "prog.exe"));
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST_F(DosMachine, DeleteAndRenameActOnALinkNotOnItsTarget) {
  write_file("keep.txt", "kept");
  fs::create_symlink(root / "keep.txt", root / "alias.txt");
  fs::create_symlink(root / "keep.txt", root / "other.txt");
  fs::create_symlink(base / "missing", root / "dangle.txt");
  ASSERT_EQ(dos_delete("alias.txt"), kDosOk);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "alias.txt")));
  EXPECT_EQ(read_host("keep.txt"), "kept");
  ASSERT_EQ(dos_rename("other.txt", "moved.txt"), kDosOk);
  EXPECT_TRUE(fs::is_symlink(root / "MOVED.TXT"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "keep.txt")));
  // A dangling link cannot be opened or written through, but DOS can remove it.
  uint16_t handle = 0;
  EXPECT_EQ(dos_open("dangle.txt", kOpenRead, handle), kDosAccessDenied);
  EXPECT_EQ(dos_create("dangle.txt", 0, handle), kDosAccessDenied);
  EXPECT_FALSE(fs::exists(base / "missing"));
  EXPECT_EQ(dos_delete("dangle.txt"), kDosOk);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "dangle.txt")));
}

TEST_F(DosMachine, OnlyPlainFilesAndFoldersAreOpened) {
  // A FIFO with no writer would block an open for good; a device node would act.
  ASSERT_EQ(mkfifo((root / "pipe.txt").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", root / "zero.txt");  // outside: no entry at all
  fs::create_directories(root / "sub");
  fs::create_symlink(root / "pipe.txt", root / "sub" / "inner.txt");
  uint16_t handle = 0;
  for (const char* name : {"pipe.txt", "sub\\inner.txt"}) {
    EXPECT_EQ(dos_open(name, kOpenRead, handle), kDosAccessDenied) << name;
    EXPECT_EQ(dos_open(name, kOpenWrite, handle), kDosAccessDenied) << name;
    EXPECT_EQ(dos_create(name, 0, handle), kDosAccessDenied) << name;
  }
  EXPECT_EQ(dos_open("zero.txt", kOpenRead, handle), kDosFileNotFound);
  int code = -1;
  EXPECT_NE(dos_exec("pipe.txt", "", code), kDosOk);
  EXPECT_TRUE(fs::is_fifo(root / "pipe.txt"));
}

TEST_F(DosMachine, DeviceNamesAreTheDevicesInAnyFolderWithAnyExtension) {
  fs::create_directories(root / "sub");
  struct Case {
    const char* name;
    uint16_t info;  // IOCTL 00h device word
  };
  const Case cases[] = {{"NUL", 0x8084}, {"nul.txt", 0x8084}, {"sub\\Nul.dat", 0x8084}, {"con", 0x80D3},
                        {"aux", 0x80C0}, {"com1.x", 0x80C0},  {"c:\\prn", 0xA0C0},      {"lpt1.txt", 0xA0C0}};
  for (const Case& c : cases) {
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_create(c.name, 0, handle), kDosOk) << c.name;
    Registers r;
    r.ax = 0x4400;
    r.bx = handle;
    int86(0x21, r);
    EXPECT_EQ(r.dx, c.info) << c.name;
    if (c.info != 0x80D3) {
      EXPECT_EQ(dos_write(handle, "gone\n", 5, done), kDosOk) << c.name;
      EXPECT_EQ(done, 5) << c.name;
    }
    char buffer[8];
    if (c.info == 0x8084) {
      EXPECT_EQ(dos_read(handle, buffer, sizeof buffer, done), kDosOk);
      EXPECT_EQ(done, 0);  // NUL gives nothing
    }
    EXPECT_EQ(dos_close(handle), kDosOk);
  }
  // PRN and LPT1 reach the printer; the rest made no host file.
  const std::string log = event_log();
  const auto first = log.find(" printer gone\\x0A\n");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(" printer gone\\x0A\n", first + 1), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(root / "sub"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);  // just sub
  EXPECT_EQ(dos_delete("nul"), kDosAccessDenied);
  EXPECT_EQ(dos_rename("sub", "nul"), kDosAccessDenied);
}

}  // namespace
}  // namespace pc

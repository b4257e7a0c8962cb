// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "tests/support/wait_for.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// A drive C: on a fresh temporary folder with a file, a folder, links in and out, and a folder
// beside it that no path may reach.
class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("bh_drives_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    root = base / "root";
    fs::create_directories(root / "Pics" / "Deep");
    fs::create_directories(base / "outside");
    std::ofstream(root / "Sun.gif") << "GIF87a";
    std::ofstream(root / "Pics" / "moon.gif") << "GIF87a";
    std::ofstream(root / "Pics" / "Deep" / "long picture name.gif") << "x";
    std::ofstream(base / "outside" / "secret.txt") << "secret";
    fs::create_symlink(base / "outside", root / "out");
    fs::create_symlink(base / "outside" / "secret.txt", root / "secret.txt");
    fs::create_symlink(root / "Pics", root / "alias");
    fs::create_symlink(base / "missing", root / "dangle.txt");
    dos = std::make_unique<DosState>();
    ASSERT_TRUE(map_drive(*dos, 2, root.string()));
    dos->current_drive = 2;
  }
  void TearDown() override { fs::remove_all(base); }

  fs::path base, root;
  std::unique_ptr<DosState> dos;
};

TEST_F(DriveFixture, PathsResolveCaseInsensitivelyAndStayInside) {
  struct Case {
    const char* path;
    uint16_t error;
    const char* host;  // relative to the root; nullptr: not checked
    bool exists;
  };
  const Case cases[] = {
      {"SUN.GIF", kDosOk, "Sun.gif", true},
      {"c:\\pics\\MOON.gif", kDosOk, "Pics/moon.gif", true},
      {"C:/Pics/Deep/LONGPI~1.GIF", kDosOk, "Pics/Deep/long picture name.gif", true},
      {"\\pics\\..\\sun.gif", kDosOk, "Sun.gif", true},
      {"alias\\moon.gif", kDosOk, "Pics/moon.gif", true},  // a link inside the drive is fine
      {"new.txt", kDosOk, "NEW.TXT", false},
      {"..", kDosPathNotFound, nullptr, false},
      {"\\..\\root\\sun.gif", kDosPathNotFound, nullptr, false},
      {"pics\\..\\..\\sun.gif", kDosPathNotFound, nullptr, false},
      // A link out of the drive is no entry of it; a dangling one is an entry that leads nowhere.
      {"out\\secret.txt", kDosPathNotFound, nullptr, false},
      {"secret.txt", kDosOk, "SECRET.TXT", false},
      {"dangle.txt", kDosOk, "dangle.txt", true},
      {"/etc/passwd", kDosPathNotFound, nullptr, false},
      {"nothere\\x.txt", kDosPathNotFound, nullptr, false},
      {"sun.gif\\x.txt", kDosPathNotFound, nullptr, false},
      {"a:\\x.txt", kDosInvalidDrive, nullptr, false},
      {"bad|name.txt", kDosPathNotFound, nullptr, false},
  };
  for (const Case& c : cases) {
    HostPath found;
    EXPECT_EQ(resolve_dos_path(*dos, c.path, found), c.error) << c.path;
    if (c.error != kDosOk) continue;
    EXPECT_EQ(found.exists, c.exists) << c.path;
    if (c.host) {
      EXPECT_EQ(fs::path(found.host), fs::canonical(root) / c.host) << c.path;
    }
  }
}

TEST_F(DriveFixture, RelativePathsFollowTheDrivesCurrentDirectory) {
  std::strcpy(dos->drives[2].cwd, "PICS");
  HostPath found;
  ASSERT_EQ(resolve_dos_path(*dos, "moon.gif", found), kDosOk);
  EXPECT_TRUE(found.exists);
  ASSERT_EQ(resolve_dos_path(*dos, "c:..\\sun.gif", found), kDosOk);
  EXPECT_TRUE(found.exists);
  EXPECT_EQ(resolve_dos_path(*dos, "..\\..\\sun.gif", found), kDosPathNotFound);
  DosPath parsed;
  ASSERT_EQ(parse_dos_path(*dos, "deep\\.\\x.gif", parsed), kDosOk);
  EXPECT_EQ(dos_path_text(parsed), "C:\\PICS\\DEEP\\X.GIF");
}

TEST_F(DriveFixture, AFolderChangedAfterALookupIsSeenAtTheNextOne) {
  const fs::path folder = root / "Pics" / "Deep";
  // Waits until the folder's last change is long enough ago that its short names are kept
  // between lookups.
  const auto settle = [&] { ASSERT_TRUE(bh_test::sleep_until_changed_ago(folder.string(), 101)); };
  HostPath found;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    const std::string path = "pics\\deep\\" + name;
    if (i % 5 == 0) settle();  // else the change comes within the clock tick of the last one
    ASSERT_EQ(resolve_dos_path(*dos, path, found), kDosOk);
    EXPECT_FALSE(found.exists) << name;
    std::ofstream(folder / name) << "x";
    ASSERT_EQ(resolve_dos_path(*dos, path, found), kDosOk);
    EXPECT_TRUE(found.exists) << name;
    if (i % 5 == 0) settle();
    fs::rename(folder / name, folder / ("long name " + std::to_string(i) + ".text"));
    ASSERT_EQ(resolve_dos_path(*dos, path, found), kDosOk);
    EXPECT_FALSE(found.exists) << name;
  }
  ASSERT_EQ(resolve_dos_path(*dos, "pics\\deep\\LONGNA~9.TEX", found), kDosOk);
  EXPECT_EQ(fs::path(found.host).filename(), "long name 16.text");
}

TEST_F(DriveFixture, MappingRefusesMissingFolders) {
  EXPECT_FALSE(map_drive(*dos, 0, (base / "nope").string()));
  EXPECT_FALSE(drive_mapped(*dos, 0));
  EXPECT_TRUE(map_drive(*dos, 0, (base / "outside").string()));
  HostPath found;
  EXPECT_EQ(resolve_dos_path(*dos, "A:SECRET.TXT", found), kDosOk);
  EXPECT_TRUE(found.exists);
}

}  // namespace
}  // namespace pc

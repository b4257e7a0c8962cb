// SPDX-License-Identifier: MIT
// Host names on the host's command line become DOS names on a drive, and the drive mapped for them
// reaches nothing outside the folder named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/dos/host_arguments.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

class HostArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("bh_hostargs_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    fs::create_directories(base / "disk" / "Sub Folder");
    fs::create_directories(base / "pictures" / "old");
    std::ofstream(base / "disk" / "sun.gif") << "x";
    std::ofstream(base / "disk" / "Sub Folder" / "long picture.gif") << "x";
    std::ofstream(base / "pictures" / "holiday-photo.gif") << "x";
    std::ofstream(base / "pictures" / "Beach Day.GIF") << "x";
    std::ofstream(base / "pictures" / "old" / "1999 party.gif") << "x";
    fs::create_directories(base / "elsewhere");
    std::ofstream(base / "elsewhere" / "x y.gif") << "x";
    std::ofstream(base / "secret.txt") << "secret";
    dos = std::make_unique<DosState>();
    ASSERT_TRUE(map_drive(*dos, 2, (base / "disk").string()));
    ASSERT_TRUE(map_drive(*dos, 4, (base / "disk").string()));  // E: is taken too
    dos->current_drive = 2;
  }
  void TearDown() override { fs::remove_all(base); }

  std::string host(const std::string& relative) const { return (base / relative).string(); }

  fs::path base;
  std::unique_ptr<DosState> dos;
};

TEST_F(HostArguments, HostNamesBecomeShortNamesOnADrive) {
  const std::string pictures = host("pictures");
  const std::vector<std::string> given = {
      pictures + "/holiday-photo.gif",           // outside every drive: D: is mapped to its folder
      pictures + "/Beach Day.GIF",               // the same folder: the same drive
      pictures + "/",                            // the folder itself
      pictures + "/*.gif",                       // a pattern in it
      pictures + "/old/1999 party.gif",          // a folder below it: the same drive
      host("elsewhere/x y.gif"),                 // another folder outside: F: (E: is taken)
      host("disk/Sub Folder/long picture.gif"),  // inside C:
      "@" + pictures + "/Beach Day.GIF",         // a script named after "@": mapped alike
      "@show.sld",                               // an 8.3 script name stays as it is
      "sun.gif",                                 // an 8.3 name: DOS finds it as it is
      "/E",                                      // an option, no host path
      "/VGA480",
      pictures + "/missing.gif",  // no such file
      "",
  };
  const std::vector<std::string> want = {
      "D:\\HOLIDA~1.GIF",
      "D:\\BEACHD~1.GIF",
      "D:\\",
      "D:\\*.gif",
      "D:\\OLD\\1999PA~1.GIF",
      "F:\\XY~1.GIF",
      "C:\\SUBFOL~1\\LONGPI~1.GIF",
      "@D:\\BEACHD~1.GIF",
      "@show.sld",
      "sun.gif",
      "/E",
      "/VGA480",
      pictures + "/missing.gif",
      "",
  };
  EXPECT_EQ(dos_arguments_from_host(*dos, given), want);
  EXPECT_EQ(std::string(dos->drives[3].host_root), fs::canonical(pictures).string());
  EXPECT_EQ(std::string(dos->drives[5].host_root), fs::canonical(host("elsewhere")).string());
  EXPECT_GE(dos->last_drive, 6);

  // The names resolve to the files, and the new drive ends at its folder.
  HostPath found;
  ASSERT_EQ(resolve_dos_path(*dos, "D:\\HOLIDA~1.GIF", found), kDosOk);
  EXPECT_TRUE(found.exists);
  EXPECT_EQ(found.host, fs::canonical(pictures + "/holiday-photo.gif").string());
  EXPECT_NE(resolve_dos_path(*dos, "D:\\..\\SECRET.TXT", found), kDosOk);
  EXPECT_NE(resolve_dos_path(*dos, "F:\\..\\HOLIDA~1.GIF", found), kDosOk);
}

TEST_F(HostArguments, ARelativeHostPathInsideTheDriveKeepsItsDrive) {
  const fs::path before = fs::current_path();
  fs::current_path(base / "disk");
  const auto out = dos_arguments_from_host(*dos, {"Sub Folder/long picture.gif", "Sub Folder"});
  fs::current_path(before);
  EXPECT_EQ(out, (std::vector<std::string>{"C:\\SUBFOL~1\\LONGPI~1.GIF", "C:\\SUBFOL~1"}));
  EXPECT_FALSE(drive_mapped(*dos, 3));
}

}  // namespace
}  // namespace pc

// SPDX-License-Identifier: MIT
// The launcher as the issue: the name it answers to, the words it turns `byte-herald` into, and
// the copy of the disk it keeps in the user's data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "host/launcher/command_help.h"
#include "host/launcher/installed_issue.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class Scratch {
 public:
  Scratch() {
    path_ = fs::temp_directory_path() / ("bh-issue-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(InstalledIssue, AnswersToItsNameOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"byte-herald", true}, {"/usr/bin/byte-herald", true}, {"./byte-herald", true},
      {"pc", false},         {"byte-herald.sh", false},      {"/byte-herald/pc", false},
      {"", false},           {"xbyte-herald", false},
  };
  for (const auto& [argv0, expected] : cases) EXPECT_EQ(pc::started_as_issue(argv0), expected) << argv0;
  EXPECT_TRUE(pc::program_usage("/usr/bin/pixo").value_or("").starts_with("usage: pixo "));
  EXPECT_TRUE(pc::program_usage("animplay").value_or("").starts_with("usage: animplay "));
  EXPECT_FALSE(pc::program_usage("pc"));
  EXPECT_FALSE(pc::program_usage("sgz34"));
}

class IssueWords : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", scratch_.path().c_str(), 1);
    unsetenv("PC_OPTIONS");
    ASSERT_FALSE(pc::find_issue_disk(exe_folder()).empty()) << "no disk beside " << exe_folder();
  }
  void TearDown() override { unsetenv("PC_OPTIONS"); }
  static std::string exe_folder() { return fs::canonical("/proc/self/exe").parent_path().string(); }
  fs::path data() const { return scratch_.path() / "byte-herald"; }

  Scratch scratch_;
};

TEST_F(IssueWords, OptionsThenTheCopyAsCAndThePrintoutThenBoot) {
  setenv("PC_OPTIONS", "--clock=virtual \"--log=a b.log\"", 1);
  std::vector<std::string> words = {"--display=none"};
  ASSERT_FALSE(pc::issue_launcher_words(words));
  EXPECT_EQ(words, (std::vector<std::string>{
                       "--clock=virtual", "--log=a b.log", "--display=none",
                       "--drive=C:" + (data() / "disk").string(),
                       "--printer=" + (data() / "printouts" / "print_0001.txt").string(), "--", "boot"}));
  EXPECT_EQ(read_file(data() / "disk" / "sgz25"), read_file(pc::find_issue_disk(exe_folder()) + "/sgz25"));
}

TEST_F(IssueWords, TheUsersDriveAndPrinterTakeTheirPlace) {
  std::vector<std::string> words = {"--drive=c:/tmp", "--printer=none"};
  ASSERT_FALSE(pc::issue_launcher_words(words));
  EXPECT_EQ(words, (std::vector<std::string>{"--drive=c:/tmp", "--printer=none", "--", "boot"}));
  EXPECT_FALSE(fs::exists(data() / "disk")) << "no copy is made for another C:";
}

TEST_F(IssueWords, OptionsOnly) {
  for (const char* word : {"boot", "-x", "sgz34.exe"}) {
    std::vector<std::string> words = {"--display=none", word};
    const auto error = pc::issue_launcher_words(words);
    ASSERT_TRUE(error) << word;
    EXPECT_NE(error->find(word), std::string::npos) << *error;
  }
}

TEST(DiskCopy, NewFilesComeInTheUsersStayAChangedDiskIsCopiedAgain) {
  Scratch s;
  const fs::path disk = s.path() / "disk", copy = s.path() / "data" / "disk",
                 stamp = s.path() / "data" / "stamp";
  fs::create_directories(disk);
  write_file(disk / "boot.exe", "boot");
  write_file(disk / "sgz00", "article");
  ASSERT_FALSE(pc::refresh_disk_copy(disk.string(), copy.string(), stamp.string()));
  EXPECT_EQ(read_file(copy / "sgz00"), "article");
  EXPECT_EQ(std::distance(fs::directory_iterator(copy), fs::directory_iterator()), 2) << "nothing else in C:";

  write_file(copy / "sgz00", "changed by the user");
  write_file(copy / "SAVED.GIF", "saved");
  ASSERT_FALSE(pc::refresh_disk_copy(disk.string(), copy.string(), stamp.string()));
  EXPECT_EQ(read_file(copy / "sgz00"), "changed by the user");

  write_file(disk / "sgz01", "a new article");
  ASSERT_FALSE(pc::refresh_disk_copy(disk.string(), copy.string(), stamp.string()));
  EXPECT_EQ(read_file(copy / "sgz01"), "a new article");
  EXPECT_EQ(read_file(copy / "sgz00"), "article");
  EXPECT_EQ(read_file(copy / "SAVED.GIF"), "saved");
}

TEST(DiskCopy, SaysWhatFailed) {
  Scratch s;
  const fs::path disk = s.path() / "disk";
  fs::create_directories(disk);
  write_file(disk / "boot.exe", "boot");
  write_file(s.path() / "file", "");
  const auto error = pc::refresh_disk_copy(disk.string(), (s.path() / "file" / "disk").string(),
                                           (s.path() / "stamp").string());
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("cannot make the folder"), std::string::npos) << *error;
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/dos/dos_api.h"
#include "platform/dos/drafts.h"
#include "platform/dos/tests/dos_fixture.h"

namespace pc {
namespace {

using testing::DosMachine;
namespace fs = std::filesystem;

// The number of a process that has ended (and been waited for).
pid_t ended_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(Drafts, OnlyThoseOfEndedRunsThatNobodyHoldsAreRemoved) {
  const fs::path folder = fs::temp_directory_path() / ("bh_drafts_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string dead = std::to_string(ended_process());
  const std::string kept[] = {".~dos" + std::to_string(getpid()) + "-0.tmp",   // this process's own
                              ".~dos" + std::to_string(getppid()) + "-0.tmp",  // a process that still runs
                              ".~dos" + dead + "-7.tmp",  // held: a run elsewhere that writes it
                              ".~dos" + dead + "-x.tmp",
                              ".~dos-0.tmp",  // no draft's names
                              ".~dos" + dead + "-0.txt",
                              "~dos" + dead + "-0.tmp",
                              "SAVE.GIF"};
  for (const std::string& name : kept) std::ofstream(folder / name) << "x";
  std::ofstream(folder / (".~dos" + dead + "-0.tmp")) << "half a save";
  const int held = open((folder / (".~dos" + dead + "-7.tmp")).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  hold_draft(held);
  remove_stale_drafts(folder.string());
  close(held);
  EXPECT_EQ(names_in(folder), std::set<std::string>(std::begin(kept), std::end(kept)));
  fs::remove_all(folder);
}

// A draft left in a folder of a drive goes when the folder is first looked at.
TEST_F(DosMachine, ADraftLeftByAnEndedRunGoesWhenItsFolderIsListed) {
  write_file("PICS/OLD.GIF", "old");
  const std::string draft = ".~dos" + std::to_string(ended_process()) + "-0.tmp";
  write_file("PICS/" + draft, "half");
  FindData found;
  ASSERT_EQ(dos_find_first("PICS\\*.*", kAttrHidden, found), kDosOk);
  EXPECT_EQ(std::string(found.name), "OLD.GIF");
  EXPECT_NE(dos_find_next(found), kDosOk);
  EXPECT_FALSE(fs::exists(root / "PICS" / draft));
  EXPECT_EQ(read_host("PICS/OLD.GIF"), "old");
}

}  // namespace
}  // namespace pc

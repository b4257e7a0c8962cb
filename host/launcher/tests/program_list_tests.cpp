// SPDX-License-Identifier: MIT
// What the build made from the one program list: every module of pc's table has its link in
// bin/, and every program file of the disk names a module of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "formats/program_file.h"
#include "host/launcher/issue_programs.h"
#include "tests/support/run_pc.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> table_names() {
  std::set<std::string> names;
  for (const pc::ProgramModule& m : pc::issue_programs()) names.insert(std::string(m.name));
  return names;
}

TEST(ProgramList, EveryModuleIsALinkToPcInBin) {
  const std::set<std::string> names = table_names();
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(names.contains("pixo") && names.contains("boot"));
  for (const std::string& name : names) {
    const fs::path link = fs::path(bh_test::bin_dir()) / name;
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), "pc") << link;
  }
}

TEST(ProgramList, EveryProgramFileOfTheDiskNamesAModuleOfTheTable) {
  const std::set<std::string> names = table_names();
  std::set<std::string> named;
  for (const fs::directory_entry& e : fs::directory_iterator(bh_test::disk_dir())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> head(formats::kProgramFileHeader);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const auto module = formats::program_file_module(head);
    if (!module) continue;
    EXPECT_TRUE(names.contains(*module)) << e.path() << " names " << *module;
    named.insert(*module);
  }
  // The issue's own programs are all on the disk; the demonstrations are not.
  for (const char* program : {"boot", "sgz35", "sgz34", "sgz39", "kepek", "pixo", "animplay", "sgz33"})
    EXPECT_TRUE(named.contains(program)) << program;
  EXPECT_FALSE(named.contains("demo"));
}

}  // namespace

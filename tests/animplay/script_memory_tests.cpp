// SPDX-License-Identifier: MIT
// The player reads a script a piece at a time: a long script, and one that names itself (eight
// levels deep), take the memory of a short one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/run_pc.h"

namespace {

using bh_test::ScratchDir;

// Starts animplay by itself (it makes its own machine from PC_OPTIONS, in its own process) and
// takes its peak resident size in KiB from wait4 when it ends; -1 when it did not end with 0.
long peak_kb_of(const ScratchDir& dir, const std::string& argument) {
  const std::string program = bh_test::bin_dir() + "/animplay";
  const std::string options = "PC_OPTIONS=--display=none --clock=virtual --adapter=vga --timeout=600";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    putenv(const_cast<char*>(options.c_str()));
    execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// `megabytes` MiB of comment lines after `head`.
void write_long_script(const ScratchDir& dir, const std::string& name, const std::string& head,
                       int megabytes) {
  FILE* file = std::fopen(dir.file(name).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(head.c_str(), file);
  std::string lines;
  while (lines.size() < (1u << 20)) lines += "; a comment line that fills the script, and a word or two\r\n";
  lines.resize(1u << 20);
  lines.back() = '\n';
  for (int i = 0; i < megabytes; ++i) std::fwrite(lines.data(), 1, lines.size(), file);
  std::fclose(file);
}

TEST(ScriptMemory, ALongScriptAndOneThatNamesItselfTakeTheMemoryOfAShortOne) {
  if (bh_test::built_with_address_sanitizer()) {
    GTEST_SKIP() << "peak memory under AddressSanitizer is the sanitizer's, not the program's";
  }
  ScratchDir dir("animplay-script-memory");
  dir.write("short.scr", "; no files\r\n");
  write_long_script(dir, "long.scr", "", 48);
  write_long_script(dir, "self.scr", "@self.scr\r\n", 12);
  const long short_kb = peak_kb_of(dir, "@short.scr");
  const long long_kb = peak_kb_of(dir, "@long.scr");
  const long self_kb = peak_kb_of(dir, "@self.scr");
  std::printf(
      "peak resident size: %ld KiB with a short script, %ld KiB with 48 MiB, %ld KiB with 12 MiB naming "
      "itself\n",
      short_kb, long_kb, self_kb);
  ASSERT_GT(short_kb, 0);
  ASSERT_GT(long_kb, 0);
  ASSERT_GT(self_kb, 0);
  EXPECT_LE(long_kb, short_kb + 2048);
  EXPECT_LE(self_kb, short_kb + 2048);
}

}  // namespace

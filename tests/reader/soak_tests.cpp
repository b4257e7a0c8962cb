// SPDX-License-Identifier: MIT
// Reading for hours costs no more than reading for a minute: a walk of 20,000 state changes
// through drop-downs, articles, pages and prints (to a dropped printer) ends with the same peak
// memory as one of 200, in a stack far too small for a reader that nests its states.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/reader/reader_run.h"
#include "tests/support/run_pc.h"

namespace reader_test {
namespace {

// One round from the main menu back to it: every key changes the state or the page (a drop-down
// opened or left, a selection moved, an article loaded, a page turned, the article printed).
const char* const kRound[] = {"n", "Right", "Left", "Down",  "Enter", "PgDn", "q", "Space", "Enter", "End",
                              "q", "t",     "Down", "Space", "PgDn",  "Home", "p", "Right", "Left",  "Esc"};
constexpr int kRoundKeys = sizeof kRound / sizeof kRound[0];

// The same round with each key that would change something replaced by one of a name as long
// that the main menu ignores: the tape is as long, the reader does nothing.
const char* const kIgnored[] = {"x", "Right", "Home", "PgUp",  "Enter", "PgDn", "q", "Space", "Enter", "End",
                                "q", "q",     "PgUp", "Space", "PgDn",  "Home", "q", "Right", "Home",  "End"};
static_assert(sizeof kIgnored == sizeof kRound);

// Whole rounds of state changes, then `ignored` keys in the main menu, then Esc: the farewell.
// The launcher holds the whole tape in the machine, so tapes are compared at equal length.
std::string walk(int state_changes, int ignored = 0) {
  std::string tape;
  for (int i = 0; i < state_changes + ignored; ++i) {
    tape += i < state_changes ? kRound[i % kRoundKeys] : kIgnored[i % kRoundKeys];
    tape += (i % 16 == 15) ? '\n' : ' ';
  }
  return tape + "\nEsc\n";
}

struct Soak {
  int exit_code = -1;
  long peak_kb = 0;  // the program's peak resident size, the machine it made included
  int keys = 0;      // keys the reader took
};

// The stack the walk runs in: a reader that nested a call per state would overflow it long before
// 20,000 changes, while one that replaces its states needs a small fraction of it.
constexpr rlim_t kStackBytes = 256 * 1024;

// Starts sgz34 by itself (it makes its own machine from PC_OPTIONS, in its own process) and takes
// its peak resident size from wait4 when it ends.
Soak run_alone(const ScratchDir& dir, const std::string& tape) {
  dir.write("tape", tape);
  const std::string program = bh_test::bin_dir() + "/sgz34";
  const std::string options =
      "PC_OPTIONS=--display=none --clock=virtual --printer=none --timeout=36000 --keys=" + dir.file("tape") +
      " --log=" + dir.file("log");
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit stack{kStackBytes, kStackBytes};
    if (chdir(dir.path().c_str()) != 0 || setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    putenv(const_cast<char*>(options.c_str()));
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Soak result;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peak_kb = usage.ru_maxrss;
  }
  for (const std::string& event : bh_test::log_events(dir.read("log")))
    result.keys += event.rfind("key ", 0) == 0;
  return result;
}

Soak soak(const ScratchDir& dir, int state_changes, int ignored = 0) {
  return run_alone(dir, walk(state_changes, ignored));
}

TEST(Soak, AnArticleWithNoLineEndsIsReadOnlyAsFarAsTheTableHolds) {
  if (bh_test::built_with_address_sanitizer()) {
    GTEST_SKIP() << "peak memory under AddressSanitizer is the sanitizer's, not the program's";
  }
  // 64 MiB without a line end: the reader says it is too long, with the memory of a short one.
  ScratchDir dir("reader-huge-line");
  write_all_articles(dir);
  const Soak short_article = run_alone(dir, "n Enter Esc Esc Esc\n");
  {
    const int fd = open(dir.file("sgz00").c_str(), O_WRONLY | O_TRUNC);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 64; ++i) ASSERT_EQ(write(fd, block.data(), block.size()), ssize_t(block.size()));
    close(fd);
  }
  const Soak huge = run_alone(dir, "n Enter\n");
  ASSERT_EQ(short_article.exit_code, 0);
  ASSERT_EQ(huge.exit_code, 0);
  std::printf("peak resident size: %ld KiB with a short article, %ld KiB with a 64 MiB line\n",
              short_article.peak_kb, huge.peak_kb);
  EXPECT_LE(huge.peak_kb, short_article.peak_kb + 2048);
}

TEST(Soak, TwentyThousandStateChangesPeakAtTheMemoryOfTwoHundred) {
  if (bh_test::built_with_address_sanitizer()) {
    GTEST_SKIP() << "peak memory under AddressSanitizer is the sanitizer's, not the program's";
  }
  static_assert(200 % kRoundKeys == 0 && 20000 % kRoundKeys == 0);
  ScratchDir dir("reader-soak");
  write_all_articles(dir);
  write_article(dir, "sgz00", numbered_lines("news", 130));  // pages, and three printed pages
  const Soak minute = soak(dir, 200);
  const Soak short_walk = soak(dir, 200, 19800);
  const Soak long_walk = soak(dir, 20000);
  ASSERT_EQ(minute.exit_code, 0);
  ASSERT_EQ(short_walk.exit_code, 0);
  ASSERT_EQ(long_walk.exit_code, 0);
  // Every key of the tape reached the reader, and the farewell ended it.
  EXPECT_EQ(minute.keys, 200 + 1);
  EXPECT_EQ(short_walk.keys, 20000 + 1);
  EXPECT_EQ(long_walk.keys, 20000 + 1);
  std::printf(
      "peak resident size: %ld KiB for 200 state changes; with tapes of 20,000 keys, %ld KiB for 200 "
      "state changes and %ld KiB for 20,000\n",
      minute.peak_kb, short_walk.peak_kb, long_walk.peak_kb);
  ASSERT_GT(short_walk.peak_kb, 0);
  // The machine holds the whole tape, so the two tapes are equally long; what differs is the
  // reader's work. A reader that kept something per state change would show it here.
  EXPECT_LE(long_walk.peak_kb, short_walk.peak_kb + 256);
}

}  // namespace
}  // namespace reader_test

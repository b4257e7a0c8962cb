// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/dos/arena.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"

namespace pc {
namespace {

struct Arena {
  std::vector<uint8_t> memory = std::vector<uint8_t>(0x100000);
  std::unique_ptr<DosState> dos = std::make_unique<DosState>();
  explicit Arena(unsigned kb) { arena_init(memory.data(), *dos, kb); }
  uint16_t allocate(uint16_t paragraphs, uint16_t& largest, uint16_t owner = 0x1234) {
    uint16_t segment = 0;
    const uint16_t error = arena_allocate(memory.data(), *dos, owner, paragraphs, segment, largest);
    return error ? 0 : segment;
  }
  uint16_t largest() { return arena_largest_free(memory.data(), *dos); }
};

TEST(Arena, FreeMemoryIsWhatTheOptionsSay) {
  Arena a(560);
  EXPECT_EQ(a.largest(), 560 * 64);
  // The free block ends at 640 KiB; the system area and environment lie below it.
  EXPECT_GT(a.dos->master_environment, kArenaSystemSegment);
  uint16_t largest = 0;
  const uint16_t all = a.allocate(560 * 64, largest);
  ASSERT_NE(all, 0);
  EXPECT_EQ(all + 560 * 64, kArenaEndSegment);
  EXPECT_EQ(a.largest(), 0);
}

TEST(Arena, AllocateFreeAndLargestBlockAnswers) {
  Arena a(100);
  const uint16_t total = 100 * 64;
  uint16_t largest = 0;
  const uint16_t first = a.allocate(0x100, largest);
  const uint16_t second = a.allocate(0x200, largest);
  const uint16_t third = a.allocate(0x100, largest);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(second, first + 0x101);
  EXPECT_EQ(a.largest(), total - 0x400 - 3);
  // Asking for everything fails with the largest block in BX.
  EXPECT_EQ(a.allocate(0xFFFF, largest), 0);
  EXPECT_EQ(largest, total - 0x400 - 3);
  // A hole in the middle is reused first fit; freeing everything merges back to one block.
  EXPECT_EQ(arena_free(a.memory.data(), *a.dos, second), kDosOk);
  EXPECT_EQ(a.allocate(0x80, largest), second);
  EXPECT_EQ(arena_free(a.memory.data(), *a.dos, second), kDosOk);
  EXPECT_EQ(arena_free(a.memory.data(), *a.dos, second), kDosInvalidBlock);      // twice
  EXPECT_EQ(arena_free(a.memory.data(), *a.dos, second + 1), kDosInvalidBlock);  // not a block
  EXPECT_EQ(arena_free(a.memory.data(), *a.dos, first), kDosOk);
  EXPECT_EQ(arena_free(a.memory.data(), *a.dos, third), kDosOk);
  EXPECT_EQ(a.largest(), total);
}

TEST(Arena, ResizeGrowsIntoFreeNeighboursOnly) {
  Arena a(100);
  uint8_t* m = a.memory.data();
  uint16_t largest = 0;
  const uint16_t first = a.allocate(0x100, largest);
  const uint16_t second = a.allocate(0x100, largest);
  EXPECT_EQ(arena_resize(m, *a.dos, first, 0x200, largest), kDosNoMemory);
  EXPECT_EQ(largest, 0x100);  // the block is hemmed in by `second`
  EXPECT_EQ(arena_resize(m, *a.dos, first, 0x40, largest), kDosOk);
  EXPECT_EQ(arena_block_size(m, first), 0x40);
  EXPECT_EQ(arena_resize(m, *a.dos, first, 0x100, largest), kDosOk);  // takes its freed tail back
  EXPECT_EQ(arena_block_owner(m, first), 0x1234);
  const uint16_t rest = 100 * 64 - 0x200 - 2;
  EXPECT_EQ(arena_resize(m, *a.dos, second, 0xFFFF, largest), kDosNoMemory);
  EXPECT_EQ(largest, 0x100 + 1 + rest);
  EXPECT_EQ(arena_resize(m, *a.dos, second, largest, largest), kDosOk);
  EXPECT_EQ(a.largest(), 0);
}

TEST(Arena, BlocksOfEndedProgramsAreFreed) {
  Arena a(200);
  uint16_t largest = 0;
  a.dos->program_psp[0] = 0x2000;
  a.dos->program_count = 1;
  ASSERT_NE(a.allocate(0x100, largest, 0x2000), 0);
  ASSERT_NE(a.allocate(0x100, largest, 0x3000), 0);
  ASSERT_NE(a.allocate(0x100, largest, 0x3000), 0);
  arena_free_orphans(a.memory.data(), *a.dos);
  EXPECT_EQ(a.largest(), 200 * 64 - 0x101);
  arena_free_owned(a.memory.data(), *a.dos, 0x2000);
  EXPECT_EQ(a.largest(), 200 * 64);
}

TEST(Arena, BrokenChainIsReported) {
  Arena a(100);
  uint16_t largest = 0;
  const uint16_t first = a.allocate(0x100, largest);
  a.memory[(first - 1) << 4] = 'X';  // a program wrote over the MCB
  EXPECT_EQ(arena_free(a.memory.data(), *a.dos, first), 7);
  uint16_t segment = 0;
  EXPECT_EQ(arena_allocate(a.memory.data(), *a.dos, 1, 1, segment, largest), 7);
}

}  // namespace
}  // namespace pc

// SPDX-License-Identifier: MIT
#include "platform/dos/arena.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"

namespace pc {
namespace {

constexpr uint8_t kMore = 'M';
constexpr uint8_t kLast = 'Z';
constexpr DosError kArenaBroken = static_cast<DosError>(7);

uint8_t* mcb(uint8_t* memory, uint16_t mcb_segment) {
  return memory + (static_cast<uint32_t>(mcb_segment) << 4);
}
const uint8_t* mcb(const uint8_t* memory, uint16_t mcb_segment) {
  return memory + (static_cast<uint32_t>(mcb_segment) << 4);
}
uint8_t type_of(const uint8_t* memory, uint16_t s) {
  return mcb(memory, s)[0];
}
uint16_t owner_of(const uint8_t* memory, uint16_t s) {
  return formats::read_le16(mcb(memory, s) + 1);
}
uint16_t size_of(const uint8_t* memory, uint16_t s) {
  return formats::read_le16(mcb(memory, s) + 3);
}

void write_mcb(uint8_t* memory, uint16_t s, uint8_t type, uint16_t owner, uint16_t size) {
  uint8_t* p = mcb(memory, s);
  p[0] = type;
  formats::write_le16(p + 1, owner);
  formats::write_le16(p + 3, size);
  std::memset(p + 5, 0, 11);
}

// The MCB after `s`, or 0 at the end; `broken` is set when the chain is not sound.
uint16_t next_of(const uint8_t* memory, uint16_t s, bool& broken) {
  const uint8_t type = type_of(memory, s);
  if (type != kMore && type != kLast) {
    broken = true;
    return 0;
  }
  if (type == kLast) return 0;
  const uint32_t next = static_cast<uint32_t>(s) + 1 + size_of(memory, s);
  if (next >= kArenaEndSegment) {
    broken = true;
    return 0;
  }
  return static_cast<uint16_t>(next);
}

// Merges every run of free blocks into one. False when the chain is broken.
bool merge_free(uint8_t* memory, const DosState& dos) {
  bool broken = false;
  for (uint16_t s = dos.arena_first; s != 0 && !broken;) {
    uint16_t next = next_of(memory, s, broken);
    if (broken) break;
    if (owner_of(memory, s) == kOwnerFree) {
      while (next != 0 && owner_of(memory, next) == kOwnerFree) {
        const uint16_t after = next_of(memory, next, broken);
        if (broken) return false;
        const uint32_t size = static_cast<uint32_t>(size_of(memory, s)) + 1 + size_of(memory, next);
        write_mcb(memory, s, type_of(memory, next), kOwnerFree, static_cast<uint16_t>(size));
        next = after;
      }
    }
    s = next;
  }
  return !broken;
}

// Cuts block `s` to `size` paragraphs; the rest (less its MCB) becomes a free block after it.
void split(uint8_t* memory, uint16_t s, uint16_t size) {
  const uint16_t old = size_of(memory, s);
  if (old <= size) return;
  const uint8_t type = type_of(memory, s);
  const uint16_t rest = static_cast<uint16_t>(s + 1 + size);
  write_mcb(memory, rest, type, kOwnerFree, static_cast<uint16_t>(old - size - 1));
  uint8_t* p = mcb(memory, s);
  p[0] = kMore;
  formats::write_le16(p + 3, size);
}

// The MCB segment of the block at `segment`, if it is one of the chain.
bool find_block(const uint8_t* memory, const DosState& dos, uint16_t segment, uint16_t& found, bool& broken) {
  broken = false;
  for (uint16_t s = dos.arena_first; s != 0;) {
    if (static_cast<uint16_t>(s + 1) == segment) {
      found = s;
      broken = type_of(memory, s) != kMore && type_of(memory, s) != kLast;
      return !broken;
    }
    s = next_of(memory, s, broken);
    if (broken) return false;
  }
  return false;
}

}  // namespace

void arena_init(uint8_t* memory, DosState& dos, unsigned memory_kb, unsigned extra_paragraphs) {
  // Room below the free block: the system area of at least 16 paragraphs and the master
  // environment, each with its MCB.
  constexpr unsigned kBelow = 1 + 0x10 + 1 + kEnvironmentParagraphs + 1;
  const unsigned most = kArenaEndSegment - kArenaSystemSegment - kBelow;
  const uint16_t free_paragraphs =
      static_cast<uint16_t>(std::clamp(memory_kb * 64 + extra_paragraphs, 16u * 64, most));
  const uint16_t free_mcb = static_cast<uint16_t>(kArenaEndSegment - free_paragraphs - 1);
  const uint16_t env_mcb = static_cast<uint16_t>(free_mcb - 1 - kEnvironmentParagraphs);
  const uint16_t system_mcb = kArenaSystemSegment;

  write_mcb(memory, system_mcb, kMore, kOwnerSystem, static_cast<uint16_t>(env_mcb - system_mcb - 1));
  arena_set_name(memory, system_mcb + 1, "SC");
  write_mcb(memory, env_mcb, kMore, kOwnerSystem, kEnvironmentParagraphs);
  arena_set_name(memory, env_mcb + 1, "SD");
  write_mcb(memory, free_mcb, kLast, kOwnerFree, free_paragraphs);

  dos.arena_first = system_mcb;
  dos.master_environment = static_cast<uint16_t>(env_mcb + 1);
  uint8_t* env = memory + (static_cast<uint32_t>(dos.master_environment) << 4);
  std::memset(env, 0, kEnvironmentParagraphs * 16);
  static constexpr char kComspec[] = "COMSPEC=\\COMMAND.COM";
  std::memcpy(env, kComspec, sizeof kComspec);  // the block's second NUL ends the list
}

uint16_t arena_allocate(uint8_t* memory, const DosState& dos, uint16_t owner, uint16_t paragraphs,
                        uint16_t& segment, uint16_t& largest) {
  largest = 0;
  if (!merge_free(memory, dos)) return kArenaBroken;
  bool broken = false;
  for (uint16_t s = dos.arena_first; s != 0; s = next_of(memory, s, broken)) {
    if (owner_of(memory, s) != kOwnerFree) continue;
    const uint16_t size = size_of(memory, s);
    if (size >= paragraphs) {
      split(memory, s, paragraphs);
      arena_set_owner(memory, s + 1, owner);
      segment = static_cast<uint16_t>(s + 1);
      return kDosOk;
    }
    largest = std::max(largest, size);
  }
  if (broken) return kArenaBroken;
  return kDosNoMemory;
}

uint16_t arena_free(uint8_t* memory, const DosState& dos, uint16_t segment) {
  uint16_t s = 0;
  bool broken = false;
  if (!find_block(memory, dos, segment, s, broken)) return broken ? kArenaBroken : kDosInvalidBlock;
  if (owner_of(memory, s) == kOwnerFree) return kDosInvalidBlock;
  formats::write_le16(mcb(memory, s) + 1, kOwnerFree);
  std::memset(mcb(memory, s) + 8, 0, 8);
  merge_free(memory, dos);
  return kDosOk;
}

uint16_t arena_resize(uint8_t* memory, const DosState& dos, uint16_t segment, uint16_t paragraphs,
                      uint16_t& largest) {
  largest = 0;
  uint16_t s = 0;
  bool broken = false;
  if (!find_block(memory, dos, segment, s, broken)) return broken ? kArenaBroken : kDosInvalidBlock;
  if (owner_of(memory, s) == kOwnerFree) return kDosInvalidBlock;
  if (!merge_free(memory, dos)) return kArenaBroken;
  const uint16_t size = size_of(memory, s);
  if (paragraphs <= size) {
    split(memory, s, paragraphs);
    merge_free(memory, dos);
    return kDosOk;
  }
  uint32_t room = size;
  const uint16_t next = next_of(memory, s, broken);
  if (next != 0 && owner_of(memory, next) == kOwnerFree) room += 1 + size_of(memory, next);
  if (room < paragraphs) {
    largest = static_cast<uint16_t>(room);
    return kDosNoMemory;
  }
  // Take the free neighbour whole, then give back what is not needed.
  uint8_t* p = mcb(memory, s);
  p[0] = type_of(memory, next);
  formats::write_le16(p + 3, static_cast<uint16_t>(room));
  split(memory, s, paragraphs);
  return kDosOk;
}

uint16_t arena_largest_free(uint8_t* memory, const DosState& dos) {
  uint16_t largest = 0;
  merge_free(memory, dos);
  bool broken = false;
  for (uint16_t s = dos.arena_first; s != 0; s = next_of(memory, s, broken)) {
    if (owner_of(memory, s) == kOwnerFree) largest = std::max(largest, size_of(memory, s));
  }
  return largest;
}

void arena_free_owned(uint8_t* memory, const DosState& dos, uint16_t owner) {
  bool broken = false;
  for (uint16_t s = dos.arena_first; s != 0; s = next_of(memory, s, broken)) {
    if (owner_of(memory, s) == owner)
      write_mcb(memory, s, type_of(memory, s), kOwnerFree, size_of(memory, s));
  }
  merge_free(memory, dos);
}

void arena_free_orphans(uint8_t* memory, const DosState& dos) {
  bool broken = false;
  for (uint16_t s = dos.arena_first; s != 0; s = next_of(memory, s, broken)) {
    const uint16_t owner = owner_of(memory, s);
    if (owner == kOwnerFree || owner == kOwnerSystem) continue;
    const bool running = std::find(dos.program_psp, dos.program_psp + dos.program_count, owner) !=
                         dos.program_psp + dos.program_count;
    if (!running) write_mcb(memory, s, type_of(memory, s), kOwnerFree, size_of(memory, s));
  }
  merge_free(memory, dos);
}

void arena_set_owner(uint8_t* memory, uint16_t segment, uint16_t owner) {
  formats::write_le16(mcb(memory, static_cast<uint16_t>(segment - 1)) + 1, owner);
}

void arena_set_name(uint8_t* memory, uint16_t segment, std::string_view name) {
  uint8_t* p = mcb(memory, static_cast<uint16_t>(segment - 1)) + 8;
  std::memset(p, 0, 8);
  std::memcpy(p, name.data(), std::min<std::size_t>(name.size(), 8));
}

uint16_t arena_block_size(const uint8_t* memory, uint16_t segment) {
  return size_of(memory, static_cast<uint16_t>(segment - 1));
}

uint16_t arena_block_owner(const uint8_t* memory, uint16_t segment) {
  return owner_of(memory, static_cast<uint16_t>(segment - 1));
}

}  // namespace pc

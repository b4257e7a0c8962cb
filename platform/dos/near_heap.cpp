// SPDX-License-Identifier: MIT
#include "platform/dos/near_heap.h"

#include <algorithm>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_process.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine_state.h"

namespace pc {
namespace {

constexpr uint16_t kUsed = 0x5548;  // "HU"
constexpr uint16_t kFree = 0x4648;  // "HF"
constexpr uint32_t kHeader = 4;
// Blocks are multiples of 8 bytes from a base 4 bytes short of an 8-byte boundary, so every block's
// data is 8-byte aligned, as records with pointers placed there need.
constexpr uint32_t kAlign = 8;

uint16_t word(uint32_t at) {
  return formats::read_le16(memory_at(at));
}
void set_word(uint32_t at, uint16_t v) {
  formats::write_le16(memory_at(at), v);
}
uint32_t block_size(uint32_t at) {
  return word(at) == 0 ? 0x10000 : word(at);
}
void set_block(uint32_t at, uint32_t size, uint16_t mark) {
  set_word(at, static_cast<uint16_t>(size));
  set_word(at + 2, mark);
}

// Merges the free block at `at` with the free blocks after it.
void merge_following(uint32_t at) {
  const DosProcess& d = dos_process();
  const uint32_t end = d.near_heap_base + d.near_heap_size;
  uint32_t size = block_size(at);
  while (at + size < end && word(at + size + 2) == kFree) size += block_size(at + size);
  set_block(at, size, kFree);
}

}  // namespace

void near_heap_init(uint32_t linear, uint32_t size) {
  DosProcess& d = dos_process();
  const uint32_t end = linear + size;
  d.near_heap_base = (linear + kHeader + kAlign - 1) / kAlign * kAlign - kHeader;
  d.near_heap_size = end > d.near_heap_base ? (end - d.near_heap_base) & ~(kAlign - 1) : 0;
  if (d.near_heap_size >= kAlign) {
    set_block(d.near_heap_base, d.near_heap_size, kFree);
  } else {
    d.near_heap_size = 0;
  }
}

void* near_malloc(std::size_t size) {
  const DosProcess& d = dos_process();
  const uint32_t base = d.near_heap_base, heap_size = d.near_heap_size;
  if (heap_size == 0 || size == 0 || size > heap_size) return nullptr;
  const uint32_t need = static_cast<uint32_t>((size + kHeader + kAlign - 1) & ~std::size_t{kAlign - 1});
  for (uint32_t at = base; at < base + heap_size; at += block_size(at)) {
    if (word(at + 2) != kFree) continue;
    merge_following(at);
    const uint32_t have = block_size(at);
    if (have < need) continue;
    if (have - need >= kAlign) {
      set_block(at + need, have - need, kFree);
      set_block(at, need, kUsed);
    } else {
      set_block(at, have, kUsed);
    }
    return memory_at(at + kHeader);
  }
  return nullptr;
}

void near_free(void* block) {
  if (block == nullptr) return;
  const uint8_t* p = static_cast<const uint8_t*>(block);
  const uint8_t* memory = memory_at(0);
  const uint32_t linear = static_cast<uint32_t>(p - memory);
  const DosProcess& d = dos_process();
  const uint32_t base = d.near_heap_base, heap_size = d.near_heap_size;
  if (p < memory || linear < base + kHeader || linear >= base + heap_size ||
      word(linear - kHeader + 2) != kUsed) {
    stray_access(linear, "near_free of a block the near heap did not give");
  }
  set_block(linear - kHeader, block_size(linear - kHeader), kFree);
  merge_following(linear - kHeader);
}

std::size_t near_largest_free() {
  std::size_t largest = 0;
  const DosProcess& d = dos_process();
  const uint32_t base = d.near_heap_base, heap_size = d.near_heap_size;
  for (uint32_t at = base; heap_size > 0 && at < base + heap_size; at += block_size(at)) {
    if (word(at + 2) != kFree) continue;
    merge_following(at);
    largest = std::max<std::size_t>(largest, block_size(at) - kHeader);
  }
  return largest;
}

FarPtr far_of(const void* block) {
  const uint8_t* p = static_cast<const uint8_t*>(block);
  const uint8_t* memory = memory_at(0);
  if (p < memory || p >= memory + kMemorySize)
    stray_access(0xFFFFFFFF, "far_of a host pointer outside the machine");
  return FarPtr{static_cast<uint32_t>(p - memory)};
}

}  // namespace pc

// SPDX-License-Identifier: MIT
#include "programs/animplay/stills/far_memory.h"

#include "platform/dos/dos_api.h"

namespace animplay {

bool far_allocate(FarBlock& block, uint32_t size) {
  block = FarBlock{};
  if (size > 65520) return false;
  size = size == 0 ? 1 : size;
  uint16_t segment = 0, largest = 0;
  if (pc::dos_allocate(static_cast<uint16_t>((size + 15) / 16), segment, largest) != pc::kDosOk) return false;
  block.segment = segment;
  block.size = size;
  block.bytes = pc::MK_FP(segment, 0).host(size);
  return true;
}

void far_free(FarBlock& block) {
  if (block.segment != 0) pc::dos_free(block.segment);
  block = FarBlock{};
}

}  // namespace animplay

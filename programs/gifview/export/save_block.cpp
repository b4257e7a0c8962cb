// SPDX-License-Identifier: MIT
#include "programs/gifview/export/save_block.h"

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

uint8_t* save_block_bytes_at(uint32_t offset, uint32_t length) {
  SaveMemory& save = viewer().save;
  return pc::MK_FP(save.block, 0).operator+(offset).host(length);
}

void release_save_block() {
  SaveMemory& save = viewer().save;
  if (save.block) dos_free(save.block);
  save.block = 0;
  save.block_bytes = 0;
}

void free_working_buffer() {
  SaveMemory& save = viewer().save;
  if (save.file_buffer) pc::near_free(save.file_buffer);
  save.file_buffer = nullptr;
  save.file_buffer_size = 0;
}

}  // namespace gifview

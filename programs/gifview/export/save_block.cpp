// SPDX-License-Identifier: MIT
#include "programs/gifview/export/save_block.h"

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/gifview/screen_services.h"

namespace gifview {

uint16_t save_block = 0;
int16_t save_block_lines = 0;
int32_t save_block_first = 0, save_block_last = 0;
uint32_t save_block_bytes = 0;
uint16_t save_width = 0, save_height = 0;
uint8_t* file_buffer = nullptr;
uint16_t file_buffer_size = 0;

uint8_t* save_block_bytes_at(uint32_t offset, uint32_t length) {
  return pc::MK_FP(save_block, 0).operator+(offset).host(length);
}

void release_save_block() {
  if (save_block) dos_free(save_block);
  save_block = 0;
  save_block_bytes = 0;
}

void free_working_buffer() {
  if (file_buffer) pc::near_free(file_buffer);
  file_buffer = nullptr;
  file_buffer_size = 0;
}

}  // namespace gifview

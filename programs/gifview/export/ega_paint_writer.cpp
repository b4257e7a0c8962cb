// SPDX-License-Identifier: MIT
#include "programs/gifview/export/ega_paint_writer.h"

#include <algorithm>

#include "programs/gifview/export/save_block.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr int kPlaneOrder[4] = {0, 2, 1, 3};
constexpr uint32_t kLineBytes = 80;

// The left 640 pixels of each line: on the wider planar screens a line is longer than 80 bytes.
SaveResult write_planes(uint16_t handle, uint32_t lines) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  if (!write_output(handle, pic.ega_palette, 16)) return SaveResult::write_failed;
  begin_plane_reads();
  uint32_t fill = 0;
  for (const int plane : kPlaneOrder) {
    select_read_plane(plane);
    for (uint32_t y = 0; y < lines; ++y) {
      for (uint32_t done = 0; done < kLineBytes;) {
        const uint32_t n = std::min<uint32_t>(kLineBytes - done, save.file_buffer_size - fill);
        read_plane_bytes(y * pic.bytes_per_line + done, save.file_buffer + fill, n);
        fill += n;
        done += n;
        if (fill == save.file_buffer_size) {
          if (!write_output(handle, save.file_buffer, fill)) return SaveResult::write_failed;
          fill = 0;
        }
      }
    }
  }
  return written(write_output(handle, save.file_buffer, fill));
}

}  // namespace

SaveResult write_ega_paint(char* name, bool full_size) {
  PictureState& pic = viewer().pic;
  if (pic.vga_mode_selected) {
    beep();
    return SaveResult::saved;
  }
  const uint32_t lines = full_size ? 480 : 350;
  (void)run_save(name,
                 {.extension = full_size ? ".SCP" : ".SCR",
                  .no_picture_copy = true,
                  .message = "Saving screen data in EGA Paint format.",
                  .screen_only = true},
                 {.write = [lines](uint16_t handle) { return write_planes(handle, lines); }});
  return SaveResult::saved;
}

}  // namespace gifview

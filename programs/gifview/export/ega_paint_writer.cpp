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
int write_planes(uint16_t handle, uint32_t lines) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  if (!write_output(handle, pic.ega_palette, 16)) return kWriteFailed;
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
          if (!write_output(handle, save.file_buffer, fill)) return kWriteFailed;
          fill = 0;
        }
      }
    }
  }
  return write_output(handle, save.file_buffer, fill) ? 0 : kWriteFailed;
}

}  // namespace

int write_ega_paint(char* name, int full_size) {
  PictureState& pic = viewer().pic;
  if (pic.vga_mode_selected) {
    beep();
    return 0;
  }
  const uint32_t lines = full_size ? 480 : 350;
  int code = prepare_save(name, {full_size ? ".SCP" : ".SCR", false, true, false, 0});
  if (code == 0) {
    draw_text(2, 0, static_cast<uint8_t>(pic.text_color), "Saving screen data in EGA Paint format.");
    wait_a_moment();
    restore_band(0, 80);
    release_save_block();
    uint16_t handle = 0;
    if (!create_output(name, handle)) {
      code = kCannotCreate;
    } else {
      code = write_planes(handle, lines);
      if (!close_output(handle) && code == 0) code = kWriteFailed;
    }
    free_working_buffer();
  }
  return finish_save(code, name);
}

}  // namespace gifview

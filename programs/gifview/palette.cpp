// SPDX-License-Identifier: MIT
#include "programs/gifview/palette.h"

#include "platform/pc.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

void load_palette() {
  PictureState& pic = viewer().pic;
  if (pic.vga_mode_selected || pic.ega_hi_mode) {
    if (!pic.dac_table_segment) pic.dac_table_segment = dos_alloc(768 / 16);
    if (!pic.dac_table_segment) return;
    uint8_t* table = pc::MK_FP(pic.dac_table_segment, 0).host(768);
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) table[3 * i + c] = pic.palette[i][c] / 4;
    }
    pc::Registers r;
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 256;
    r.es = pic.dac_table_segment;
    r.dx = 0;
    pc::int86(0x10, r);
    return;
  }
  for (int i = 0; i < 16; ++i) {
    pc::Registers r;
    r.ax = 0x1000;
    r.bx = static_cast<uint16_t>(pic.ega_palette[i] << 8 | i);
    pc::int86(0x10, r);
  }
}

void blank_display() {
  (void)pc::inportb(0x3DA);  // the attribute controller's flip-flop to its index state
  pc::outportb(0x3C0, 0x12);
  pc::outportb(0x3C0, 0x00);
}

void unblank_display() {
  (void)pc::inportb(0x3DA);
  pc::outportb(0x3C0, 0x12);
  pc::outportb(0x3C0, 0x0F);
  pc::outportb(0x3C0, 0x20);
}

}  // namespace gifview

// SPDX-License-Identifier: MIT
#include "platform/video/display.h"

#include "platform/video/renderer.h"
#include "platform/video/video_state.h"

namespace pc {

uint32_t displayed_start(const MachineState& m) {
  const VideoState& v = video_state(m);
  const uint32_t start = uint32_t{v.crtc[0x0C]} << 8 | v.crtc[0x0D];
  if (m.adapter != AdapterKind::svga) return start;
  return start | static_cast<uint32_t>(v.crtc[0x33] & 0x03) << 16;
}

uint32_t text_page_address(const MachineState& m) {
  return text_cell_address(m, 0);
}

uint32_t text_cell_address(const MachineState& m, uint32_t cell) {
  const VideoState& v = video_state(m);
  // A graphics mode shows no text page: its start address counts pixels, not cells.
  const uint32_t start = v.kind == VideoKind::text ? displayed_start(m) : 0;
  return v.text_base + ((start + cell) & 0x3FFF) * 2;
}

TextCursor text_cursor(const MachineState& m) {
  const VideoState& v = video_state(m);
  TextCursor c;
  c.top = v.crtc[0x0A] & 0x1F;
  c.bottom = v.crtc[0x0B] & 0x1F;
  c.shown = !(v.crtc[0x0A] & 0x20) && c.top <= c.bottom;
  const uint32_t at = uint32_t{v.crtc[0x0E]} << 8 | v.crtc[0x0F];
  c.cell = at - displayed_start(m);  // before the page: far past its end
  return c;
}

bool text_blink_enabled(const MachineState& m) {
  return (video_state(m).attr[0x10] & 0x08) != 0;
}

std::span<const uint8_t, 768> dac_colours(const MachineState& m) {
  return std::span<const uint8_t, 768>(&video_state(m).dac[0][0], 768);
}

const uint8_t* shown_packed_pixels(const MachineState& m) {
  const VideoState& v = video_state(m);
  if (v.kind != VideoKind::packed256) return nullptr;
  const uint32_t start = displayed_start(m) * 4;  // the CRT controller counts doublewords here
  const uint32_t length = static_cast<uint32_t>(v.width) * v.height;
  if (start + length > v.memory_size) return nullptr;
  return &v.vram[start];
}

bool packed_pixels_are_picture(const MachineState& m) {
  const VideoState& v = video_state(m);
  return v.crtc[0x13] * 8u == v.width && !display_blanked(m);
}

}  // namespace pc

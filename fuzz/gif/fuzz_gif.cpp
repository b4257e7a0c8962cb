// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes through the viewer's GIF reader, colour mapping and LZW decoder,
// then as a picture file the viewer shows on a machine, in the row of the mode table the input's
// last byte picks (at double size when it is odd): the real line writer, scrolling and display.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/support/viewer_machine.h"
#include "programs/gifview/colour_mapping.h"
#include "programs/gifview/gif_reader.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"

namespace {

struct Lines {
  std::size_t count = 0;
  uint32_t sum = 0;
};

void take_line(void* context, const uint8_t* pixels) {
  Lines& lines = *static_cast<Lines*>(context);
  ++lines.count;
  // Touch every pixel, so a short line buffer would show.
  for (uint16_t x = 0; x < gifview::viewer().pic.line_width; ++x) lines.sum += pixels[x];
}

void show_on_machine(const uint8_t* data, std::size_t size) {
  using namespace gifview;
  fuzz_support::write_drive_file("P.GIF", data, size);
  const uint8_t last = size ? data[size - 1] : 0;
  fuzz_support::run_viewer([last] {
    PictureState& pic = viewer().pic;
    pic.locked_mode = {1, static_cast<uint16_t>(last % kModeRows)};
    pic.double_size = last & 0x80 ? 1 : 0;
    (void)view_picture("P.GIF", kShow);
  });
}

void decode_alone(const uint8_t* data, std::size_t size) {
  using namespace gifview;
  const ViewerRunRecord run;  // each input is a run of its own
  PictureState& pic = run->pic;
  // Both kinds of colour mapping, chosen by the input's length.
  pic.vga_mode_selected = size & 1;
  pic.ega_hi_mode = (size >> 1) & 1;
  pic.vga_present = 1;
  pic.mode_available[0] = 1;
  std::vector<uint8_t> buffer(509);  // small, so refills fall inside every structure
  read_from_memory(data, size, buffer.data(), static_cast<uint16_t>(buffer.size()));
  if (read_header(size & 2) < 0) return;
  auto work = std::make_unique<LzwWork>();
  std::vector<uint8_t> line;
  Lines lines;
  int images = 0;
  while (next_block() == 1 && images++ < 64) {
    read_image_descriptor();
    map_colours(pic.color_count);
    // In a 16-colour mode every colour of the table must land on one of the 16 registers.
    for (int i = 0; !pic.vga_mode_selected && pic.color_count > 2 && i < pic.color_count && i < 256; ++i) {
      if (pic.pixel_map[i] >= 16) std::abort();
    }
    pic.first_image = 0;
    line.assign(pic.line_width > sizeof work->line_buffer ? pic.line_width : sizeof work->line_buffer, 0);
    LineWriter writer;
    writer.put_line = take_line;
    writer.context = &lines;
    writer.visible_width = pic.line_width;
    if (decode_image(*work, line.data(), writer) < 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  decode_alone(data, size);
  show_on_machine(data, size);
  return 0;
}

// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a BBM/LBM/PCC picture, through the IFF reader and the ILBM and
// PBM handler, into the off-screen bitmap. Every buffer taken must be given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/still_machine.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/stills/ilbm.h"

namespace {

int fill_when_small(animplay::PictureInfo& info, uint16_t width, uint16_t height) {
  if (width < 320 || height < 200) {
    uint8_t* bitmap = info.destination->row(0).host(64000);
    for (int i = 0; i < 64000; ++i) bitmap[i] = info.fill_colour;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  animplay::ScreenBitmap& bitmap = fuzz_support::still_machine();
  const animplay::PlayerRunRecord run;  // each input is a run of its own
  const uint16_t free_before = fuzz_support::free_paragraphs();
  animplay::CycleRange ranges[animplay::kCycleRanges] = {};
  uint8_t page_settings[110];
  uint8_t palette[animplay::kPaletteBytes] = {};
  animplay::PictureInfo info;
  info.destination = &bitmap;
  info.cycle_ranges = ranges;
  // The input's length picks the room for ranges, the page settings and a header-only read.
  info.cycle_range_room = static_cast<uint16_t>(size % 17);
  info.page_settings = (size & 2) ? page_settings : nullptr;
  if (size % 11 == 0) info.flags = animplay::kPictureHeaderOnly;
  const uint16_t handle = fuzz_support::open_input(data, size);
  const int32_t status = animplay::read_picture(handle, info, palette, fill_when_small);
  fuzz_support::close_input(handle);
  if (status > 0 || status < animplay::iff_animation) std::abort();  // only the statuses of the table
  for (const animplay::CycleRange& r : ranges) {
    if (r.low > r.high || r.rate > 16384) std::abort();
  }
  if (fuzz_support::free_paragraphs() != free_before) std::abort();
  return 0;
}

// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a PCX picture of the animation player, into the off-screen
// bitmap. Every buffer taken must be given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/still_machine.h"
#include "platform/dos/dos_api.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/stills/pcx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  animplay::ScreenBitmap& bitmap = fuzz_support::still_machine();
  const animplay::PlayerRunRecord run;  // each input is a run of its own
  const uint16_t free_before = fuzz_support::free_paragraphs();
  const std::size_t heap_before = pc::near_largest_free();
  uint8_t palette[animplay::kPaletteBytes] = {};
  animplay::PictureInfo info;
  info.destination = &bitmap;
  const uint16_t handle = fuzz_support::open_input(data, size);
  const int result = animplay::read_pcx(handle, info, palette, nullptr);
  fuzz_support::close_input(handle);
  if (result < animplay::pcx_ok || result > animplay::pcx_no_palette) std::abort();
  if (fuzz_support::free_paragraphs() != free_before || pc::near_largest_free() != heap_before) std::abort();
  return 0;
}

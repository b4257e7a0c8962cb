// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a picture the viewer shows on a machine, in the row of the mode
// table the input's last byte picks (banked 256-colour rows, planar 16-colour rows up to
// 1024x768, any logical screen up to 65535 wide or tall), then saved in every format: PCX, GIF
// plain and interlaced, PC Paint or Pictor, EGA Paint, Dr. Halo picture and cut, at normal or full
// size. A screen of more than 4 million pixels is shown but not saved, so an input's run stays short.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/viewer_machine.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"

namespace {

constexpr uint32_t kMostSavedPixels = 4u << 20;

void show_and_save(uint8_t choice) {
  using namespace gifview;
  PictureState& pic = viewer().pic;
  for (const int key : {'Z', 'G', 'I', 'P', 'R', 'H', 'C'}) {
    fuzz_support::clear_drive({"P.IMG"});
    pic.locked_mode = {1, static_cast<uint16_t>(choice % kModeRows)};
    if (view_picture("P.IMG", kShow) <= 0) return;
    if (uint32_t{pic.screen_width} * pic.screen_height > kMostSavedPixels) return;
    // The answers: Pictor or PC Paint, going on without memory for interlacing; the key after a
    // message.
    fuzz_support::type_keys(choice & 0x80 ? "yyyy" : "nyyy");
    char base[kBaseNameSize];
    take_base_name("C:\\P.IMG", base, sizeof base);
    (void)run_save_key(key, base, choice & 0x40 ? 1 : 0);
    fuzz_support::drop_keys();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_support::write_drive_file("P.IMG", data, size);
  const uint8_t choice = size ? data[size - 1] : 0;
  fuzz_support::run_viewer([choice] { show_and_save(choice); });
  return 0;
}

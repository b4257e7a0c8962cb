// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a picture the viewer shows on a machine, in the row of the mode
// table the input's last byte picks (banked 256-colour rows, planar 16-colour rows up to
// 1024x768, any logical screen up to 65535 wide or tall), then saved in the format the byte
// before it picks: PCX, GIF plain and interlaced, PC Paint or Pictor, EGA Paint, Dr. Halo
// picture and cut, at normal or full size. A screen of more than 64K pixels (1M when the format
// byte's top bit is set; 2048 rows for the writers that count rows) is shown but not saved, so an
// input's run stays short.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/support/viewer_machine.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"

namespace {

// Most inputs save a small screen; one whose format byte has its top bit set may save a screen
// as large as a mode's (the planes of the 960- and 1024-pixel modes past 64 KiB).
constexpr uint32_t kMostSavedPixels = 1u << 16;
constexpr uint32_t kMostSavedPixelsLarge = 1u << 20;
// The GIF and Dr. Halo cut writers draw a row counter at every row, in the graphics mode: a tall
// screen is saved in them up to this many rows only.
constexpr uint16_t kMostCountedRows = 2048;

// The save keys: PCX, GIF plain and interlaced, PC Paint or Pictor, EGA Paint, Dr. Halo picture
// and cut.
constexpr int kSaveKeys[] = {'Z', 'G', 'I', 'P', 'R', 'H', 'C'};

void show_and_save(uint8_t choice, uint8_t format) {
  using namespace gifview;
  PictureState& pic = viewer().pic;
  fuzz_support::clear_drive({"P.IMG"});
  pic.locked_mode = {1, static_cast<uint16_t>(choice % kModeRows)};
  if (view_picture("P.IMG", kShow) <= 0) return;
  const uint32_t most = format & 0x80 ? kMostSavedPixelsLarge : kMostSavedPixels;
  if (uint32_t{pic.screen_width} * pic.screen_height > most) return;
  const int key = kSaveKeys[(format & 0x7F) % std::size(kSaveKeys)];
  if ((key == 'G' || key == 'I' || key == 'C') && pic.screen_height > kMostCountedRows) return;
  // The answers: Pictor or PC Paint, going on without memory for interlacing; the key after a
  // message.
  fuzz_support::type_keys(choice & 0x80 ? "yyyy" : "nyyy");
  char base[kBaseNameSize];
  take_base_name("C:\\P.IMG", base, sizeof base);
  (void)run_save_key(key, base, choice & 0x40 ? 1 : 0);
  fuzz_support::drop_keys();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_support::write_drive_file("P.IMG", data, size);
  const uint8_t choice = size ? data[size - 1] : 0;
  const uint8_t format = size > 1 ? data[size - 2] : 0;
  fuzz_support::run_viewer([choice, format] { show_and_save(choice, format); });
  return 0;
}

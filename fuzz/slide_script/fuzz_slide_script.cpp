// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a slide show script, through the word count and the parser, and
// then as the viewer shows it: the script read from its file, each picture decoded into the
// off-screen buffer and shown, over and over until the key that is waiting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/viewer_machine.h"
#include "programs/gifview/slide_show.h"

namespace {

// Pictures the scripts of the seeds name: two small good ones and one cut short.
std::vector<uint8_t> small_picture(uint8_t width, uint8_t height) {
  return {'G', 'I',  'F', '8', '7', 'a', width, 0, height, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
          255, 0x2C, 0,   0,   0,   0,   1,     0, 1,      0, 0,    2, 2, 0x4C, 0x01, 0, 0x3B};
}

void put_pictures() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::vector<uint8_t> a = small_picture(8, 8), b = small_picture(200, 150);
  fuzz_support::write_drive_file("A.GIF", a.data(), a.size());
  fuzz_support::write_drive_file("B.GIF", b.data(), b.size());
  fuzz_support::write_drive_file("BAD.GIF", b.data(), 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace gifview;
  // The viewer reads at most this much of a script.
  const auto length = static_cast<uint16_t>(size < kScriptBytes ? size : kScriptBytes);
  std::vector<uint8_t> text(data, data + length);  // exactly the bytes read: overreads show
  const uint16_t words = count_script_words(text.data(), length);
  // Slots exactly as many as the words, so a name written past them shows too.
  std::vector<SlideName> slots(words);
  uint16_t seconds = kDefaultSlideSeconds;
  const uint16_t names = parse_slide_script(text.data(), length, slots.data(), words, seconds);
  if (names > words || seconds < 1) std::abort();
  for (uint16_t i = 0; i < names; ++i) {
    if (std::memchr(slots[i].text, 0, sizeof slots[i].text) == nullptr) std::abort();
  }
  // The show waits out each picture's time in machine time; long times only cost time.
  if (seconds > 3) return 0;
  put_pictures();
  fuzz_support::write_drive_file("S.SLD", data, size);
  fuzz_support::run_viewer([] {
    fuzz_support::type_keys("x");  // ends the show at its second picture
    (void)script_slide_show("S");
  });
  return 0;
}

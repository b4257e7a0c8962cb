// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a slide show script, through the word count and the parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "programs/gifview/slide_show.h"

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
  return 0;
}

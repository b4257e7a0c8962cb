// SPDX-License-Identifier: MIT
// The reader's texts are written here in UTF-8 and turned into code page 437 bytes while compiling,
// so the screen and the printer only ever see the code page. A character the code page lacks is a
// compile error rather than a '?' on the screen.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/cp437.h"

namespace reader {

template <std::size_t N>
struct Cp437Text {
  char bytes[N] = {};
  std::size_t size = 0;

  consteval Cp437Text(const char (&utf8)[N]) {
    const std::string_view text(utf8, N - 1);
    for (std::size_t pos = 0; pos < text.size();) {
      const auto code = pc::unicode_to_cp437(pc::next_utf8(text, pos));
      if (!code) throw "character not in code page 437";
      bytes[size++] = static_cast<char>(*code);
    }
  }
  constexpr std::string_view view() const { return {bytes, size}; }
};

// "Képözön"_cp437 is the text as the PC stores it.
template <Cp437Text T>
consteval std::string_view operator""_cp437() {
  return T.view();
}

}  // namespace reader

// SPDX-License-Identifier: MIT
// The reader's texts are written in UTF-8 and turned into code page 437 bytes while compiling, in
// the platform's compile-time form ("Képözön"_cp437), so the screen and the printer only ever see
// the code page.
#pragma once

#include "platform/cp437.h"

namespace reader {

using pc::operator""_cp437;

}  // namespace reader

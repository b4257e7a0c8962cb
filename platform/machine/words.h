// SPDX-License-Identifier: MIT
// Splitting a line into words the way the C runtime builds argv: blanks separate, double quotes
// group (and are dropped). Used for DOS command tails and for PC_OPTIONS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

std::vector<std::string> split_words(std::string_view text);

}  // namespace pc

// SPDX-License-Identifier: MIT
// The key codes the reader compares with (one code per key press: an extended key gives its scan
// code, so Up and "H" are the same key).
#pragma once

#include <optional>

#include "platform/key_codes.h"
#include "programs/reader/article_table.h"

namespace reader {

inline constexpr int kEnter = pc::kEnter, kEsc = pc::kEsc, kSpace = pc::kSpace;
inline constexpr int kHome = pc::kScanHome, kUp = pc::kScanUp, kPgUp = pc::kScanPgUp, kLeft = pc::kScanLeft,
                     kRight = pc::kScanRight, kEnd = pc::kScanEnd, kDown = pc::kScanDown,
                     kPgDn = pc::kScanPgDn;

// The drop-down a bar entry's hot letter opens from the main menu: N T F P U K in either case
// (so Left, which is "K", opens Kép and Down, which is "P", opens Programokról).
constexpr std::optional<DropdownName> dropdown_of_hot_letter(int key) {
  switch (key) {
    case 'N':
    case 'n':
      return kNews;
    case 'T':
    case 't':
      return kTop;
    case 'F':
    case 'f':
      return kFarasztas;
    case 'P':
    case 'p':
      return kProgramokrol;
    case 'U':
    case 'u':
      return kUserek;
    case 'K':
    case 'k':
      return kKep;
    default:
      return std::nullopt;
  }
}

}  // namespace reader

// SPDX-License-Identifier: MIT
// The keys programs compare with, as the BIOS keyboard service (int 16h function 0) reports them:
// a key word with the scan code in the high byte and the character in the low byte. A key with a
// character is known by it; an extended key (arrows, page keys, Home, End, function keys) comes
// with character 0 and is known by its scan code.
#pragma once

#include <cstdint>

namespace pc {

// Characters.
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kSpace = 0x20;

// Scan codes of the extended keys.
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanF2 = 0x3C;
inline constexpr uint8_t kScanF3 = 0x3D;
inline constexpr uint8_t kScanF4 = 0x3E;
inline constexpr uint8_t kScanF5 = 0x3F;
inline constexpr uint8_t kScanF6 = 0x40;
inline constexpr uint8_t kScanF7 = 0x41;
inline constexpr uint8_t kScanF8 = 0x42;
inline constexpr uint8_t kScanF9 = 0x43;
inline constexpr uint8_t kScanF10 = 0x44;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanAltF10 = 0x71;
inline constexpr uint8_t kScanCtrlHome = 0x77;

// The key word of an extended key.
constexpr uint16_t extended_key_word(uint8_t scan) {
  return static_cast<uint16_t>(scan << 8);
}

}  // namespace pc

// SPDX-License-Identifier: MIT
// A program file of the disk: a small real file whose header names the program module
// that DOS runs for it. The rest of the file is a line of text for whoever types it, padded to a
// fixed size so that every listing shows a sensible size.
//
//   0  8  "BH05PRG" and 1Ah (the end-of-file mark stops TYPE after the magic)
//   8  1  layout version (1)
//   9  1  length of the module name (1-15)
//  10 16  the module name, ASCII, zero padded
//  26 ..  "Byte Herald 05: <name>, a program of the machine.\r\n", zero padded to 256
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr std::size_t kProgramFileSize = 256;
inline constexpr std::size_t kProgramFileHeader = 26;  // what a reader needs to name the module
inline constexpr std::size_t kModuleNameMax = 15;

// The whole file for a module; an empty vector when the name cannot be stored (empty, too long, or
// not plain printable ASCII).
std::vector<uint8_t> program_file_bytes(std::string_view module);

// The module the first bytes of a file name, or nothing when they are not such a header.
std::optional<std::string> program_file_module(std::span<const uint8_t> head);

}  // namespace formats

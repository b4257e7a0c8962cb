// SPDX-License-Identifier: MIT
#include "formats/program_file.h"

#include <algorithm>
#include <cstring>

namespace formats {
namespace {

constexpr uint8_t kMagic[8] = {'B', 'H', '0', '5', 'P', 'R', 'G', 0x1A};
constexpr uint8_t kVersion = 1;

bool is_name_char(char c) {
  return c > ' ' && c < 0x7F && c != '\\' && c != '/' && c != ':';
}

bool valid_name(std::string_view name) {
  return !name.empty() && name.size() <= kModuleNameMax &&
         std::all_of(name.begin(), name.end(), is_name_char);
}

}  // namespace

std::vector<uint8_t> program_file_bytes(std::string_view module) {
  if (!valid_name(module)) return {};
  std::vector<uint8_t> out(kProgramFileSize, 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  out[8] = kVersion;
  out[9] = static_cast<uint8_t>(module.size());
  std::memcpy(out.data() + 10, module.data(), module.size());
  const std::string text =
      "Byte Herald 05: " + std::string(module) + ", a program of the issue's machine.\r\n";
  std::memcpy(out.data() + kProgramFileHeader, text.data(),
              std::min(text.size(), kProgramFileSize - kProgramFileHeader));
  return out;
}

std::optional<std::string> program_file_module(std::span<const uint8_t> head) {
  if (head.size() < kProgramFileHeader || !std::equal(kMagic, kMagic + sizeof kMagic, head.begin())) {
    return std::nullopt;
  }
  if (head[8] != kVersion) return std::nullopt;
  const std::size_t length = head[9];
  if (length == 0 || length > kModuleNameMax) return std::nullopt;
  std::string name(reinterpret_cast<const char*>(head.data()) + 10, length);
  if (!valid_name(name)) return std::nullopt;
  // The padding after the name is zero, so a damaged length is not read as a shorter name.
  for (std::size_t i = 10 + length; i < 26; ++i) {
    if (head[i] != 0) return std::nullopt;
  }
  return name;
}

}  // namespace formats

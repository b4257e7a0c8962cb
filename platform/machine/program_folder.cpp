// SPDX-License-Identifier: MIT
#include "platform/machine/program_folder.h"

#include <filesystem>

namespace pc {

std::string program_folder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
}

}  // namespace pc

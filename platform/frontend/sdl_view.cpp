// SPDX-License-Identifier: MIT
#include "platform/frontend/sdl_view.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace pc {

SdlRect display_rect(int window_width, int window_height) {
  SdlRect r;
  if (window_width <= 0 || window_height <= 0) return r;
  r.w = std::min(window_width, window_height * 4 / 3);
  r.h = std::min(window_height, r.w * 3 / 4);
  r.x = (window_width - r.w) / 2;
  r.y = (window_height - r.h) / 2;
  return r;
}

Picture aspect_correct_screenshot(const Picture& picture) {
  Picture out;
  out.border = picture.border;
  out.text_mode = picture.text_mode;
  if (picture.width <= 0 || picture.height <= 0) return out;
  const int factor = std::max(2, (1280 + picture.width - 1) / picture.width);
  out.width = picture.width * factor;
  out.height = out.width * 3 / 4;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * picture.height / out.height);
    const uint32_t* source = &picture.pixels[static_cast<size_t>(sy) * picture.width];
    uint32_t* line = &out.pixels[static_cast<size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) line[x] = source[x / factor];
  }
  return out;
}

std::string next_capture_path(const std::string& directory, const char* extension) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::path(directory) / "captures";
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return {};
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "bh05_%04d%s", n, extension);
    const fs::path path = folder / name;
    if (!fs::exists(path, ec)) return path.string();
  }
  return {};
}

}  // namespace pc

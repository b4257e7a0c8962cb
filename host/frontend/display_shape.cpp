// SPDX-License-Identifier: MIT
#include "host/frontend/display_shape.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace pc {

// Works out where and how large a picture is shown, and makes and names screenshots of it. The
// window side fits a 4:3 area and finds the whole-number enlargement inside it; the screenshot
// side scales the pixels to the same shape and picks a folder and a free file name. The functions
// share no state and take what they need as arguments.
ViewRect display_rect(int window_width, int window_height) {
  ViewRect r;
  if (window_width <= 0 || window_height <= 0) return r;
  // 1000 x 600 gives w 800, h 600 and x 100; 600 x 1000 gives w 600, h 450 and y 275.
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
  // Rounds up to reach 1280: a width of 320 gives 4, so 1280 x 960, and 720 gives 2, so 1440 x
  // 1080.
  const int factor = std::max(2, (1280 + picture.width - 1) / picture.width);
  out.width = picture.width * factor;
  out.height = out.width * 3 / 4;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    // Maps each output row back to a source row, staying below picture.height: for 200 rows shown
    // as 960, row 959 comes from 199.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * picture.height / out.height);
    const uint32_t* source = &picture.pixels[static_cast<size_t>(sy) * picture.width];
    uint32_t* line = &out.pixels[static_cast<size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) line[x] = source[x / factor];
  }
  return out;
}

WholeFactors whole_factors(int picture_width, int picture_height, const ViewRect& area) {
  WholeFactors f;
  // A 320-wide picture in a 1000-wide area gets 3; one wider than the area stays at 1.
  if (picture_width > 0) f.x = std::max(1, area.w / picture_width);
  if (picture_height > 0) f.y = std::max(1, area.h / picture_height);
  return f;
}

namespace {

// Whether `path` is `root` or lies under it (both taken as absolute and normal).
bool lies_in(const std::filesystem::path& path, const std::filesystem::path& root) {
  // Compares whole path components, so /games2 does not count as lying under /games.
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

std::string capture_folder(const std::string& start_folder, const std::vector<std::string>& drive_roots,
                           const char* xdg_data_home, const char* home) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The weak form resolves links in the part that exists, since "captures" may not have been made
  // yet.
  const fs::path beside = fs::weakly_canonical(fs::path(start_folder) / "captures", ec);
  bool inside_a_drive = false;
  for (const std::string& root : drive_roots) {
    if (!root.empty() && lies_in(beside, fs::weakly_canonical(root, ec))) inside_a_drive = true;
  }
  if (!inside_a_drive) return beside.string();
  fs::path data;
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    data = xdg_data_home;
  } else if (home != nullptr && *home != '\0') {
    data = fs::path(home) / ".local" / "share";
  } else {
    data = fs::temp_directory_path(ec);
  }
  return (data / "byte-herald" / "captures").string();
}

std::string next_capture_path(const std::string& folder_name, const char* extension) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = folder_name;
  fs::create_directories(folder, ec);
  // Decides in place of the error from create_directories, so a folder that was already there is
  // fine.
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

// SPDX-License-Identifier: MIT
// Seeds of the LPF target too large to keep in the source tree: animations of one record a large
// page, more pages than the player's cache has slots, so playing them evicts pages (the last one
// looping back through its last delta). Written into the folder named on the command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk/intro/lpf_encoder.h"

namespace {

void write(const std::filesystem::path& path, const lpf::Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

lpf::Bytes paged_animation(int frames, bool looping) {
  std::vector<lpf::Frame> pictures;
  for (int f = 0; f < frames; ++f) {
    lpf::Frame frame(lpf::kFrameBytes, static_cast<uint8_t>(10 + f));
    // A band that moves, so each delta has runs, skips and dumps.
    for (int y = 0; y < lpf::kHeight; ++y) frame[y * lpf::kWidth + (y + 7 * f) % lpf::kWidth] = 200;
    pictures.push_back(frame);
  }
  lpf::FileOptions options;
  options.max_records_per_page = 1;
  options.has_last_delta = looping;
  options.last_delta_valid = looping;
  for (int i = 0; i < 256; ++i) options.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  return lpf::encode_animation(pictures, options);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_lpf_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  write(folder / "fourteen_pages.lpf", paged_animation(14, false));
  write(folder / "twelve_pages_looping.lpf", paged_animation(12, true));
  return 0;
}

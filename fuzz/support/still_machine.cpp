// SPDX-License-Identifier: MIT
#include "fuzz/support/still_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"

namespace fuzz_support {

namespace {

std::string folder;

}  // namespace

animplay::ScreenBitmap& still_machine() {
  static animplay::ScreenBitmap bitmap;
  if (!folder.empty()) return bitmap;
  folder = (std::filesystem::temp_directory_path() / ("bh-fuzz-still-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  fuzz_support::make_machine_on(folder);
  static char name[] = "C:\\ANIMPLAY.EXE";
  static char* argv[] = {name, nullptr};
  pc::dos_enter_program(1, argv);
  uint16_t segment = 0, largest = 0;
  if (pc::dos_allocate(64000 / 16, segment, largest) != pc::kDosOk) std::abort();
  for (int r = 0; r < animplay::kScreenHeight; ++r) bitmap.row_offset[r] = static_cast<uint16_t>(r * 320);
  for (pc::FarPtr& s : bitmap.segments) s = pc::MK_FP(segment, 0);
  std::atexit([] { std::filesystem::remove_all(folder); });
  return bitmap;
}

uint16_t open_input(const uint8_t* data, std::size_t size) {
  std::ofstream(folder + "/INPUT.PIC", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  uint16_t handle = 0;
  if (pc::dos_open("INPUT.PIC", pc::kOpenRead, handle) != pc::kDosOk) std::abort();
  return handle;
}

void close_input(uint16_t handle) {
  pc::dos_close(handle);
}

uint16_t free_paragraphs() {
  uint16_t segment = 0, largest = 0;
  if (pc::dos_allocate(0xFFFF, segment, largest) == pc::kDosOk) pc::dos_free(segment);
  return largest;
}

}  // namespace fuzz_support

// SPDX-License-Identifier: MIT
// The machine a fuzz target runs its input on: made in the fuzzer's own process, headless and in
// virtual time, with drive C: on a folder of the target's.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace fuzz_support {

// A fresh folder of this process in the temporary folder (named NAME-PID), removed when the
// fuzzer ends, as it does at the end of its time or runs.
inline std::filesystem::path scratch_folder(const std::string& name) {
  static std::filesystem::path made;
  made = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(made);
  std::filesystem::create_directories(made);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  return made;
}

// Makes the machine and connects this process to it; a target without it cannot run at all.
inline void make_machine_on(const std::string& drive_c) {
  pc::MachineOptions options = pc::headless_options();
  options.drives = {{'C', drive_c}};
  if (pc::make_headless_machine(options)) std::abort();
}

// The largest block DOS can give: what a program that ended must have given back.
inline uint16_t largest_free() {
  uint16_t segment = 0, largest = 0;
  if (pc::dos_allocate(0xFFFF, segment, largest) == pc::kDosOk) pc::dos_free(segment);
  return largest;
}

// Takes the keys a run left in the keyboard buffer, so the next starts with none.
inline void drop_keys() {
  for (;;) {
    pc::Registers r;
    r.ax = 0x0100;
    pc::int86(0x16, r);
    if (r.zero()) return;
    r.ax = 0x0000;
    pc::int86(0x16, r);
  }
}

}  // namespace fuzz_support

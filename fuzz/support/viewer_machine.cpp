// SPDX-License-Identifier: MIT
#include "fuzz/support/viewer_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/devices/keys.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/pc.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/viewer_run.h"

namespace fuzz_support {
namespace {

namespace fs = std::filesystem;

const std::string& folder() {
  static const std::string path = [] {
    const fs::path p = fs::temp_directory_path() / ("bh-fuzz-viewer-" + std::to_string(getpid()));
    fs::create_directories(p);
    std::atexit(
        [] { fs::remove_all(fs::temp_directory_path() / ("bh-fuzz-viewer-" + std::to_string(getpid()))); });
    return p.string();
  }();
  return path;
}

void make_viewer_machine() {
  pc::MachineOptions options = pc::headless_options();
  options.adapter = pc::AdapterKind::svga;
  options.drives = {{'C', folder()}};
  if (pc::make_headless_machine(options)) std::abort();
}

}  // namespace

void run_viewer(const std::function<void()>& body) {
  static bool made = false;
  if (!made) {
    make_viewer_machine();
    made = true;
  }
  char name[] = "C:\\PIXO.EXE";
  char* argv[] = {name, nullptr};
  pc::dos_enter_program(1, argv);
  int code = 0;
  try {
    const gifview::ViewerRunRecord run;  // each input is a run of its own
    gifview::detect_adapter();
    gifview::startup_check();
    body();
    drop_keys();
  } catch (const pc::ProgramEnded& ended) {
    code = ended.exit_code;
  }
  try {
    pc::dos_leave_program(code);
  } catch (const pc::ProgramEnded&) {
  }
  if (pc::machine().flags.quit_requested.load()) {
    pc::release_machine();
    make_viewer_machine();
  }
}

void write_drive_file(const std::string& name, const uint8_t* data, std::size_t size) {
  std::ofstream(folder() + "/" + name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void clear_drive(std::initializer_list<const char*> keep) {
  for (const auto& entry : fs::directory_iterator(folder())) {
    const std::string file = entry.path().filename().string();
    bool kept = false;
    for (const char* k : keep) kept = kept || file == k;
    if (!kept) fs::remove_all(entry.path());
  }
}

void type_keys(const char* keys) {
  for (; *keys; ++keys) {
    if (const auto word = pc::key_word_for_char(static_cast<uint8_t>(*keys))) pc::keyboard_push(*word);
  }
}

void drop_keys() {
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

// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a script of the player: tokens, options, file names with drives
// and folders, errors with their carets.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "programs/animplay/entry.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/script.h"

namespace {

namespace fs = std::filesystem;

fs::path make_machine() {
  const fs::path root = fuzz_support::scratch_folder("bh-fuzz-script");
  fs::create_directories(root / "sub");
  fuzz_support::make_machine_on(root.string());
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fs::path root = make_machine();
  std::ofstream(root / "S.SCR", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  char name[] = "C:\\FUZZ.EXE";
  char* argv[] = {name, nullptr};
  pc::dos_enter_program(1, argv);
  int code = 0;
  try {
    using namespace animplay;
    const PlayerRunRecord run;  // each input is a run of its own
    forget_script_errors();
    make_list_empty();
    run->start_directory = directory_text();
    read_script("s.scr");
    free_play_items();
  } catch (const pc::ProgramEnded& ended) {
    code = ended.exit_code;
  }
  pc::dos_leave_program(code);
  return 0;
}

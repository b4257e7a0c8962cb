// SPDX-License-Identifier: MIT
// Any bytes as the module the music player is asked to play (sgz33 /a /0 /q=PROGRAM MODULE), on a
// machine with sound: read through DOS, checked and played while the program it runs runs, then
// stopped. Whatever the module, the player goes on to run the program and ends with 0, and gives
// back every paragraph it took.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/program_file.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/dos_api.h"
#include "platform/host.h"
#include "platform/machine/program.h"
#include "programs/entries.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_music_module: %s\n", what);
  std::abort();
}

constexpr pc::ProgramModule kPrograms[] = {{"sgz33", sgz33_main}};

struct FuzzMachine {
  FuzzMachine() {
    root = fuzz_support::scratch_folder("bh-fuzz-music");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);  // the player's line and the program's output are not the fuzzer's
    close(null);
    pc::set_program_table(kPrograms);
    const std::vector<uint8_t> program = formats::program_file_bytes("sgz33");
    std::ofstream(root / "SGZ33.EXE", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    fuzz_support::make_machine_on(root.string());
    pc::host::set_sound_available(true);
    char name[] = "C:\\BOOT.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  fs::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  std::ofstream(fuzz.root / "MUSIC.MOD", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const uint16_t before = fuzz_support::largest_free();
  int code = -1;
  if (pc::dos_exec("SGZ33.EXE", " /a /0 /q=ECHO MUSIC.MOD", code) != pc::kDosOk || code != 0)
    fail("the player did not run its program to the end");
  if (fuzz_support::largest_free() != before) fail("the player's memory was not given back");
  return 0;
}

// SPDX-License-Identifier: MIT
// Any bytes as a program file of drive C:, started as DOS starts one (exec): the header is read,
// and the module it names, when this target has one, runs as a child. A file DOS takes names a
// module exactly as the disk's own program files write it; any other file is refused as no
// program (invalid format). However the child ends (its return, terminate_program with blocks,
// a file and a vector left behind), the parent gets every paragraph and its
// vectors back.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "formats/program_file.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/dos_api.h"
#include "platform/machine/program.h"
#include "platform/pc.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kInvalidFormat = 11;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_program_file: %s\n", what);
  std::abort();
}

void hooked(pc::Registers&) {}

int probe_main(int argc, char** argv) {
  if (std::string(argv[0]) != "C:\\PROG.EXE") fail("the child's argv[0] is not its DOS path");
  return 40 + argc;
}

// Leaves what DOS must take back: blocks, an open file, a hooked vector, interrupts off.
int untidy_main(int, char**) {
  uint16_t segment = 0, largest = 0;
  pc::dos_allocate(100, segment, largest);
  uint16_t handle = 0;
  pc::dos_create("LEFT.TXT", 0, handle);
  pc::setvect(0x1C, hooked);
  pc::disable();
  pc::terminate_program(3);
}

constexpr pc::ProgramModule kModules[] = {{"probe", probe_main}, {"untidy", untidy_main}};

// The exit code the module of `name` ends with.
int expected_code(const std::string& name) {
  if (name == "probe") return 43;  // argv[0] and the two words of the tail
  return 3;
}

struct FuzzMachine {
  FuzzMachine() {
    root = fuzz_support::scratch_folder("bh-fuzz-program-file");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);  // the children's output is not the fuzzer's
    close(null);
    pc::set_program_table(kModules);
    fuzz_support::make_machine_on(root.string());
    char name[] = "C:\\FUZZ.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  fs::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  std::ofstream(fuzz.root / "PROG.EXE", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::optional<std::string> named =
      formats::program_file_module({data, std::min(size, formats::kProgramFileHeader)});
  const pc::ProgramModule* module = named ? pc::find_program_module(*named) : nullptr;
  if (named) {
    // Only the header the disk's files have is taken: nothing a damaged one could be read as.
    const std::vector<uint8_t> written = formats::program_file_bytes(*named);
    if (written.empty() || !std::equal(data, data + formats::kProgramFileHeader, written.begin()))
      fail("a header the writer never makes names a module");
  }
  const uint16_t before = fuzz_support::largest_free();
  const pc::InterruptHandler tick = pc::getvect(0x1C);
  int code = -1;
  const uint16_t error = pc::dos_exec("PROG.EXE", " a b", code);
  if (module == nullptr && error != kInvalidFormat) fail("a file that names no module was not refused");
  if (module != nullptr && (error != pc::kDosOk || code != expected_code(std::string(module->name))))
    fail("the named module did not run to its end");
  if (fuzz_support::largest_free() != before) fail("the child's memory was not given back");
  if (pc::getvect(0x1C) != tick) fail("the child's vector stayed hooked");
  pc::enable();
  std::error_code ec;
  fs::remove(fuzz.root / "LEFT.TXT", ec);
  return 0;
}

// SPDX-License-Identifier: MIT
// Any command line through the command interpreter, as COMMAND.COM /C runs it, on a headless
// machine whose drive C: holds a few files and a folder but no program. Whatever the line, the
// interpreter answers and the drive is as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace {

namespace fs = std::filesystem;

// The drive's entries with their sizes, one a line.
std::string drive_contents(const fs::path& root) {
  std::string text;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    text += e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "-") + "\n";
  }
  return text;
}

struct FuzzMachine {
  FuzzMachine() {
    root = fuzz_support::scratch_folder("bh-fuzz-interpreter");
    fs::create_directories(root / "Pics" / "Deep");
    std::ofstream(root / "readme.txt") << "hello";
    std::ofstream(root / "Pics" / "sun.gif") << "GIF87a";
    std::ofstream(root / "long file name.text") << "x";
    contents = drive_contents(root);
    // What the interpreter prints is copied to standard output: not wanted among the fuzzer's lines.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    start();
  }
  void start() {
    fuzz_support::make_machine_on(root.string());
    char name[] = "C:\\FUZZ.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  // A line that ended the machine (a wait no key can end) leaves it for a fresh one.
  void restart() {
    pc::dos_leave_program(0);
    pc::release_machine();
    start();
  }
  fs::path root;
  std::string contents;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  if (size > 127) return 0;  // a command tail holds no more
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  try {
    pc::run_interpreter_line(line);
  } catch (const pc::ProgramEnded&) {
    // exit and the end of the machine end the program; both are fine.
  }
  if (pc::machine().flags.quit_requested.load()) fuzz.restart();
  // Back to the drive's root for the next line.
  pc::dos_set_drive(2);
  pc::dos_chdir("C:\\");
  if (drive_contents(fuzz.root) != fuzz.contents) {
    std::fprintf(stderr, "fuzz_interpreter: the line changed the drive\n");
    std::abort();
  }
  return 0;
}

// SPDX-License-Identifier: MIT
// Any command line through the command interpreter, as COMMAND.COM /C runs it, on a headless
// machine whose drive C: holds a few files, a folder and a batch file but no program. Whatever the
// line (copies, deletions, redirections, pipes, batch files), the interpreter answers and nothing
// outside the drive's folder changes; the drive is laid out afresh after a line that changed it.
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

// The entries under a folder with their sizes, one a line.
std::string contents_of(const fs::path& folder) {
  std::string text;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    text += e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "-") + "\n";
  }
  return text;
}

// The drive's files: a text, a picture in a folder, a long name and a batch file that takes
// arguments, jumps and redirects.
void lay_out_drive(const fs::path& root) {
  fs::remove_all(root);
  fs::create_directories(root / "Pics" / "Deep");
  std::ofstream(root / "readme.txt") << "hello\r\nworld\r\n";
  std::ofstream(root / "Pics" / "sun.gif") << "GIF87a";
  std::ofstream(root / "long file name.text") << "x";
  std::ofstream(root / "go.bat") << "@echo off\r\nif \"%1\"==\"\" goto none\r\necho %1 %2 > out.txt\r\n"
                                    "type out.txt | more\r\nshift\r\nif exist %1 del %1\r\ngoto end\r\n"
                                    ":none\r\nif errorlevel 1 echo level\r\n:end\r\n";
}

struct FuzzMachine {
  FuzzMachine() {
    base = fuzz_support::scratch_folder("bh-fuzz-interpreter");
    root = base / "c";
    lay_out_drive(root);
    contents = contents_of(root);
    // Beside the drive: what no line may reach.
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "keep.txt") << "outside the drive";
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
  fs::path base, root;
  std::string contents;
};

// What lies beside the drive's folder (the drive itself left out).
std::string beside_the_drive(const FuzzMachine& fuzz) {
  std::string text;
  for (const auto& e : fs::directory_iterator(fuzz.base)) {
    if (e.path() == fuzz.root) continue;
    text += e.path().string() + "\n";
    if (e.is_directory()) text += contents_of(e.path());
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  static const std::string beside = beside_the_drive(fuzz);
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
  // Only the drive's folder may change: nothing appears, goes or changes beside it.
  if (beside_the_drive(fuzz) != beside) {
    std::fprintf(stderr, "fuzz_interpreter: the line changed something outside the drive\n");
    std::abort();
  }
  if (contents_of(fuzz.root) != fuzz.contents) lay_out_drive(fuzz.root);
  return 0;
}

// SPDX-License-Identifier: MIT
// The viewer as a person starts it from a prompt: the input's first line is its command tail
// (switches, patterns, folders, names), the second its keys, played as a key tape (each byte one key of the
// file menu or the viewing loop: arrows, pages, marks, Enter, F1-F3, first letters, sizes; never a saving
// key), the rest the bytes of C:\A.GIF, a picture of the menu beside two good ones (F3 counts its
// colours). On an SVGA machine. Whatever it is asked, the viewer ends, leaves the drive as it was
// and gives back every paragraph.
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
#include <vector>

#include "formats/program_file.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/devices/keys.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/pc.h"
#include "platform/tape/tape.h"
#include "programs/entries.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_pixo_menu: %s\n", what);
  std::abort();
}

// A 4x4 picture of 2 colours and a 16x8 one of 16, as the viewer's GIF87a files are.
constexpr uint8_t kTwoColours[] = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x04, 0x00, 0x04, 0x00,
                                   0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0x5b, 0x97, 0x2c,
                                   0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02,
                                   0x04, 0x44, 0x8c, 0xa7, 0x59, 0x00, 0x3b};

std::vector<uint8_t> sixteen_colours() {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a', 16, 0, 8, 0, 0x83, 0, 0};
  for (int i = 0; i < 16; ++i) {
    for (const int k : {37, 91, 151}) gif.push_back(static_cast<uint8_t>(i * k));
  }
  // The image: every pixel its own 4-bit code after a clear code, as 5-bit codes (no table
  // growth matters: the decoder is told the size by each code), then the end code.
  const uint8_t image[] = {',', 0, 0, 0, 0, 16, 0, 8, 0, 0, 4};
  gif.insert(gif.end(), image, image + sizeof image);
  std::vector<uint8_t> data;
  uint32_t bits = 0, count = 0;
  auto put = [&](uint32_t code, uint32_t size) {
    bits |= code << count;
    count += size;
    while (count >= 8) {
      data.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  // A clear code before every code keeps the code size at 5 bits.
  for (int p = 0; p < 16 * 8; ++p) {
    put(16, 5);
    put(static_cast<uint32_t>(p % 16), 5);
  }
  put(17, 5);
  if (count) data.push_back(static_cast<uint8_t>(bits));
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    gif.push_back(static_cast<uint8_t>(n));
    gif.insert(gif.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
  }
  gif.push_back(0);
  gif.push_back(';');
  return gif;
}

void write_file(const fs::path& path, const uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The drive's entries with their sizes, one a line.
std::string drive_contents(const fs::path& root) {
  std::string text;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    text += e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "-") + "\n";
  }
  return text;
}

// The key tape word a byte of the input stands for.
const char* tape_word(uint8_t byte) {
  static const char* const kWords[] = {"Up",    "Down", "Left",  "Right", "PgUp", "PgDn", "Home", "End",
                                       "Enter", "Esc",  "Space", "F1",    "F2",   "F3",   "A",    "B",
                                       "D",     "a",    "1",     "2",     "S",    "x"};
  return kWords[byte % (sizeof kWords / sizeof kWords[0])];
}

constexpr uint64_t kMachineSeconds = 30;

constexpr pc::ProgramModule kPrograms[] = {{"pixo", pixo_main}};

struct FuzzMachine {
  FuzzMachine() {
    root = fuzz_support::scratch_folder("bh-fuzz-pixo");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);  // the viewer's lines are not the fuzzer's
    close(null);
    pc::set_program_table(kPrograms);
    const std::vector<uint8_t> program = formats::program_file_bytes("pixo");
    write_file(root / "PIXO.EXE", program.data(), program.size());
    write_file(root / "B.GIF", kTwoColours, sizeof kTwoColours);
    fs::create_directories(root / "PICS");
    const std::vector<uint8_t> sixteen = sixteen_colours();
    write_file(root / "PICS" / "D.GIF", sixteen.data(), sixteen.size());
    write_file(root / "PICS" / "NOTE.TXT", reinterpret_cast<const uint8_t*>("GIF87a"), 6);
    write_file(root / "A.GIF", nullptr, 0);
    start();
  }
  void start() {
    pc::MachineOptions options = pc::headless_options();
    options.adapter = pc::AdapterKind::svga;
    options.drives = {{'C', root.string()}};
    if (pc::make_headless_machine(options)) std::abort();
    char name[] = "C:\\COMMAND.COM";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  // A run that ended the machine (keys waited for that no input gives) leaves it for a fresh one.
  void restart() {
    pc::dos_leave_program(0);
    pc::release_machine();
    start();
  }
  fs::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first_end = input.find('\n');
  const std::string_view tail = input.substr(0, first_end);
  if (tail.size() > 120) return 0;
  std::string_view keys, picture;
  if (first_end != std::string_view::npos) {
    const std::size_t second_end = input.find('\n', first_end + 1);
    keys = input.substr(first_end + 1,
                        second_end == std::string_view::npos ? second_end : second_end - first_end - 1);
    if (second_end != std::string_view::npos) picture = input.substr(second_end + 1);
  }
  if (keys.size() > 24) return 0;
  write_file(fuzz.root / "A.GIF", reinterpret_cast<const uint8_t*>(picture.data()), picture.size());
  const std::string contents = drive_contents(fuzz.root);

  // The keys as a key tape, so the viewer takes them as it asks for them; Escs until it ends.
  std::string tape;
  for (const char k : keys) tape += std::string(tape_word(static_cast<uint8_t>(k))) + " ";
  tape += "Esc Esc Esc Esc Esc Esc";
  if (pc::load_tape(pc::machine(), tape, fuzz.root.string())) fail("a tape the target made is refused");
  // A slide show goes on until a key; once the keys are gone, a limit of machine time ends it.
  pc::machine().clock.timeout_clock = pc::clock_now() + kMachineSeconds * pc::kPitHz;
  const uint16_t before = fuzz_support::largest_free();
  int code = 0;
  uint16_t error = pc::kDosOk;
  try {
    error = pc::dos_exec("PIXO.EXE", " " + std::string(tail), code);
  } catch (const pc::ProgramEnded&) {
    // The machine's end (keys waited for that no input gives) ends this program too.
  }
  if (pc::machine().flags.quit_requested.load()) {
    fuzz.restart();
  } else {
    fuzz_support::drop_keys();
    if (error != pc::kDosOk) fail("the viewer did not start");
    if (fuzz_support::largest_free() != before) fail("the viewer's memory was not given back");
    // Back to text mode and the drive's root for the next input.
    pc::Registers r;
    r.ax = 0x0003;
    pc::int86(0x10, r);
    pc::dos_set_drive(2);
    pc::dos_chdir("C:\\");
  }
  if (drive_contents(fuzz.root) != contents) fail("the viewer changed the drive");
  return 0;
}

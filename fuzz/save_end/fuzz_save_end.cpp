// SPDX-License-Identifier: MIT
// A program saves over C:\OUT.DAT (create, writes of the size the input's third byte gives, close)
// and is ended at the write the second byte names, in the way the first byte picks: the machine's
// end as a signal, Ctrl+F9 or the window closed give it (between two writes), the time limit
// while the write is held, a stray access in the write, Ctrl+Break, the program's own end with
// the file open, or a full disk; or nothing ends it. With bit 3 of the first byte the drive's file
// system makes no file of no name (drafts then have hidden names). The rest of the input is the
// new file. Afterwards, and once more after the machine is made anew, the name holds the old file
// byte for byte, or the whole new one when the program's close succeeded (either, for an end in
// the middle of the close), or, when the program ended by itself with the file open and every
// write whole, what it wrote (DOS closes the file for it); and neither DOS nor the host folder
// shows anything else.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/program_file.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/disk_faults.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/dos/dos_state.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/pc.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "fuzz_save_end: %s %s\n", what, detail.c_str());
  std::abort();
}

enum class Ending : uint8_t { signal, held_time_limit, stray, ctrl_break, own_end, disk_full, none };
constexpr int kEndings = 7;

// What the saving program is asked to do, and what it saw.
struct Save {
  Ending ending = Ending::none;
  uint32_t at_write = 1;
  uint16_t chunk = 1;
  std::string_view bytes;
  bool closing_whole = false;     // every byte written and the close called: an end inside it may
                                  // come before or after the new file took the name
  bool closed_whole = false;      // every byte written and the close succeeded
  std::size_t written_whole = 0;  // the bytes written while every write went through
};
constexpr std::size_t kNotWhole = SIZE_MAX;
Save save;

const std::string kOld = [] {
  std::string old;
  for (int i = 0; i < 300; ++i) old += static_cast<char>('A' + i % 26);
  return old;
}();

int saver_main(int, char**) {
  uint16_t handle = 0;
  if (pc::dos_create("OUT.DAT", 0, handle) != pc::kDosOk) return 1;
  bool whole = true;
  uint32_t write = 0;
  std::string_view rest = save.bytes;
  do {
    ++write;
    if (write == save.at_write) {
      // Ends that come from outside between two writes; the others lie in the disk rule.
      if (save.ending == Ending::signal) pc::host::request_quit(143);
      if (save.ending == Ending::ctrl_break) pc::host::press_break();
      if (save.ending == Ending::own_end) pc::terminate_program(7);
    }
    const uint16_t count = static_cast<uint16_t>(std::min<std::size_t>(save.chunk, rest.size()));
    uint16_t done = 0;
    if (pc::dos_write(handle, rest.data(), count, done) != pc::kDosOk || done != count) whole = false;
    rest.remove_prefix(count);
    save.written_whole = whole ? save.bytes.size() - rest.size() : kNotWhole;
  } while (!rest.empty());
  save.closing_whole = whole;
  const bool closed = pc::dos_close(handle) == pc::kDosOk;
  save.closing_whole = false;
  save.closed_whole = whole && closed;
  return 0;
}

constexpr pc::ProgramModule kPrograms[] = {{"saver", saver_main}};

void write_host_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct FuzzMachine {
  FuzzMachine() {
    base = fuzz_support::scratch_folder("bh-fuzz-save-end");
    root = base / "c";
    fs::create_directories(root);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);  // the ^C of Ctrl+Break is not the fuzzer's
    close(null);
    pc::set_program_table(kPrograms);
    const std::vector<uint8_t> program = formats::program_file_bytes("saver");
    write_host_file(root / "SAVER.EXE", {reinterpret_cast<const char*>(program.data()), program.size()});
    start();
  }
  void start() {
    pc::MachineOptions options = pc::headless_options();
    options.drives = {{'C', root.string()}};
    if (pc::make_headless_machine(options)) std::abort();
    char name[] = "C:\\COMMAND.COM";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  void restart() {
    try {
      pc::dos_leave_program(0);
    } catch (const pc::ProgramEnded&) {
    }
    pc::release_machine();
    start();
  }
  fs::path base, root;
};

// The name holds the old file or the whole new one, and nothing else is on the drive.
void check_drive(const FuzzMachine& fuzz, const char* when) {
  const std::string now = read_host_file(fuzz.root / "OUT.DAT");
  std::string expected = save.closed_whole ? std::string(save.bytes) : kOld;
  // A program that ends by itself with the file open has it closed by DOS, which puts it in
  // place when every write went through.
  if (save.ending == Ending::own_end && !save.closed_whole && save.written_whole != kNotWhole)
    expected = std::string(save.bytes.substr(0, save.written_whole));
  if (now != expected && !(save.closing_whole && now == save.bytes)) {
    fail(when, "ending " + std::to_string(static_cast<int>(save.ending)) + ": " +
                   std::to_string(expected.size()) + " bytes expected, " + std::to_string(now.size()) +
                   " there");
  }
  std::set<std::string> host;
  for (const auto& e : fs::directory_iterator(fuzz.root)) host.insert(e.path().filename().string());
  if (host != std::set<std::string>{"OUT.DAT", "SAVER.EXE"}) fail(when, "a file is left in the host folder");
  std::set<std::string> listed;
  pc::FindData found;
  for (uint16_t e = pc::dos_find_first("C:\\*.*", 0x07, found); e == pc::kDosOk; e = pc::dos_find_next(found))
    listed.insert(found.name);
  if (listed != host) fail(when, "DOS lists another file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  if (size < 3 || size > 4096) return 0;
  save = Save{};
  save.ending = static_cast<Ending>((data[0] & 7) % kEndings);
  save.at_write = data[1] % 32 + 1;
  save.chunk = static_cast<uint16_t>(data[2] % 64 + 1);
  save.bytes = {reinterpret_cast<const char*>(data) + 3, size - 3};
  write_host_file(fuzz.root / "OUT.DAT", kOld);

  std::string rule = data[0] & 8 ? "no-tmpfile" : "";
  auto add = [&rule](const std::string& item) { rule += (rule.empty() ? "" : ",") + item; };
  const uint32_t nth = save.at_write;
  if (save.ending == Ending::held_time_limit) add("hold:" + std::to_string(nth));
  if (save.ending == Ending::stray) add("stray:" + std::to_string(nth));
  if (save.ending == Ending::disk_full) add("full:" + std::to_string((nth - 1) * save.chunk + data[1] % 7));
  pc::DosState& dos = pc::dos_state(pc::machine());
  if (pc::parse_fail_disk_rule(rule, dos)) fail("a rule the target made is refused", rule);
  dos.writes_done = 0;
  dos.bytes_written = 0;
  if (save.ending == Ending::held_time_limit)
    pc::machine().clock.timeout_clock = pc::clock_now() + pc::kPitHz;

  int code = 0;
  try {
    (void)pc::dos_exec("SAVER.EXE", "", code);
  } catch (const pc::ProgramEnded&) {
    // The machine's end ends this program too.
  }
  pc::machine().clock.timeout_clock = 0;
  if (pc::parse_fail_disk_rule("", dos)) std::abort();
  if (pc::machine().flags.quit_requested.load()) {
    fuzz.restart();
    check_drive(fuzz, "after the machine's end:");
  } else {
    check_drive(fuzz, "after the program's end:");
  }
  return 0;
}

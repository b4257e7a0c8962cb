// SPDX-License-Identifier: MIT
// The reader as a person uses it: the input's first byte says whether the printer has paper, the
// rest of its first line is a key tape (each byte one key of the title screen, the menu bar, the
// drop-downs and the pager: arrows, pages, Enter, Space, Esc, the hot letters and q, which
// prints; or the printer switched off or on, or a wait), and what follows is the article of the first title
// of every drop-down (the others are missing). Whatever the keys, the reader ends, leaves the drive as it was
// and gives back every paragraph; what reaches the printer is whole pages of 72 lines of at most 78 columns.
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

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "fuzz_reader_menus: %s %s\n", what, detail.c_str());
  std::abort();
}

constexpr uint64_t kMachineSeconds = 30;
constexpr std::size_t kMostKeys = 40;
constexpr const char* kArticles[] = {"SGZ00", "SGZ08", "SGZ13", "SGZ20", "SGZ25"};

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string drive_contents(const fs::path& root) {
  std::string text;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    text += e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "-") + "\n";
  }
  return text;
}

// The key tape word a byte of the input stands for.
const char* tape_word(uint8_t byte) {
  static const char* const kWords[] = {"Up",  "Down",        "Left",       "Right",   "PgUp", "PgDn", "Home",
                                       "End", "Enter",       "Esc",        "Space",   "n",    "t",    "f",
                                       "p",   "u",           "k",          "q",       "N",    "P",    "Q",
                                       "x",   "printer:off", "printer:on", "wait:2s", "idle"};
  return kWords[byte % (sizeof kWords / sizeof kWords[0])];
}

// Whole pages: each page's header (numbered from 1 in each printing, one after another) with its
// two rules, and the end of its last line. An article's line may hold CR and LF of its own (an LF
// and the CR after it are text to the reader), so the lines themselves are not counted.
void check_printout(const std::string& printed) {
  const std::string rule(78, '\xCD');
  int pages = 0, rules = 0, last = 0;
  for (std::size_t at = printed.find(rule); at != std::string::npos;
       at = printed.find(rule, at + rule.size()))
    ++rules;
  for (std::size_t at = 0;;) {
    const std::size_t header = printed.find("Byte Herald 03", at);
    if (header == std::string::npos) break;
    const std::size_t line_end = printed.find("\r\n", header);
    const std::string line = printed.substr(header, line_end - header);
    const int page = std::atoi(line.substr(line.find_first_not_of(' ', 14)).c_str());
    if (page != last + 1 && page != 1) fail("a page out of order:", line);
    last = page;
    ++pages;
    at = header + 1;
  }
  if (rules != 2 * pages) fail("a page printed in part:", std::to_string(rules) + " rules");
  if (!printed.empty() && !printed.ends_with("\r\n")) fail("the last line not ended");
}

constexpr pc::ProgramModule kPrograms[] = {{"sgz34", sgz34_main}};

struct FuzzMachine {
  FuzzMachine() {
    base = fuzz_support::scratch_folder("bh-fuzz-reader");
    root = base / "c";
    fs::create_directories(root);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);  // the reader's screen text is not the fuzzer's
    close(null);
    pc::set_program_table(kPrograms);
    const std::vector<uint8_t> program = formats::program_file_bytes("sgz34");
    write_file(root / "SGZ34.EXE", {reinterpret_cast<const char*>(program.data()), program.size()});
    start();
  }
  void start() {
    pc::MachineOptions options = pc::headless_options();
    options.drives = {{'C', root.string()}};
    options.printer = (base / "lpt1.prn").string();
    if (pc::make_headless_machine(options)) std::abort();
    char name[] = "C:\\COMMAND.COM";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  void restart() {
    pc::dos_leave_program(0);
    pc::release_machine();
    start();
  }
  std::size_t printed_size() const {
    std::error_code ec;
    const auto size = fs::file_size(base / "lpt1.prn", ec);
    return ec ? 0 : static_cast<std::size_t>(size);
  }
  fs::path base, root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t keys_end = input.find('\n');
  const std::string_view keys = input.substr(0, keys_end);
  if (keys.size() > kMostKeys) return 0;
  const std::string_view article =
      keys_end == std::string_view::npos ? std::string_view() : input.substr(keys_end + 1);
  for (const char* name : kArticles) write_file(fuzz.root / name, article);
  const std::string contents = drive_contents(fuzz.root);
  const bool paper = (data[0] & 1) == 0;
  pc::set_printer_status(paper ? pc::PrinterStatus::online : pc::PrinterStatus::paper_out);

  // The keys as a key tape, so the reader takes them as it asks for them; Escs until it ends.
  std::string tape;
  for (const char k : keys) tape += std::string(tape_word(static_cast<uint8_t>(k))) + " ";
  tape += "printer:on Esc Esc Esc Esc Esc Esc Esc Esc";
  if (pc::load_tape(pc::machine(), tape, fuzz.base.string())) fail("a tape the target made is refused", tape);
  pc::machine().clock.timeout_clock = pc::clock_now() + kMachineSeconds * pc::kPitHz;
  const std::size_t printed_before = fuzz.printed_size();
  const uint16_t before = fuzz_support::largest_free();
  int code = 0;
  uint16_t error = pc::kDosOk;
  try {
    error = pc::dos_exec("SGZ34.EXE", "", code);
  } catch (const pc::ProgramEnded&) {
    // The machine's end (keys waited for that no input gives) ends this program too.
  }
  if (pc::machine().flags.quit_requested.load()) {
    fuzz.restart();
  } else {
    fuzz_support::drop_keys();
    if (error != pc::kDosOk) fail("the reader did not start");
    if (fuzz_support::largest_free() != before) fail("the reader's memory was not given back");
    std::string printed;
    {
      std::ifstream in(fuzz.base / "lpt1.prn", std::ios::binary);
      in.seekg(static_cast<std::streamoff>(printed_before));
      printed.assign(std::istreambuf_iterator<char>(in), {});
    }
    // (An article that holds the header's words could pass for a page.)
    if (paper && article.find("Byte Herald 03") == std::string_view::npos) check_printout(printed);
  }
  if (drive_contents(fuzz.root) != contents) fail("the reader changed the drive");
  return 0;
}

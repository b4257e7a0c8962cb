// SPDX-License-Identifier: MIT
// Any bytes as an article: the reader loads them into its line table on a headless machine in
// the fuzzer's own process. The number of entries is what the file's lines need, cut at 76
// characters, and an article that needs more than the table holds ends the reader.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "programs/console/console_internal.h"
#include "programs/console/console_run.h"
#include "programs/reader/article_loading.h"
#include "programs/reader/line_table.h"
#include "programs/reader/reader_run.h"

namespace {

namespace fs = std::filesystem;

// The entries the article's lines need, as read line by line (the LF after a line's CR belongs to
// no line); stops counting once past the table.
long entries_needed(const uint8_t* data, std::size_t size) {
  console::LineSplitter splitter;
  std::size_t i = 0;
  long entries = 0;
  for (;;) {
    if (splitter.skip_lf) {
      if (i < size && data[i] == '\n') ++i;
      splitter.skip_lf = false;
    }
    if (i >= size || entries > reader::kLineTableEntries) return entries;
    splitter.cr_is_text = false;
    std::string line;
    while (i < size && !console::split_byte(splitter, data[i++], line)) {
    }
    entries += reader::pieces_of(line.size());
  }
}

struct FuzzMachine {
  FuzzMachine() {
    root = fuzz_support::scratch_folder("bh-fuzz-article");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    fuzz_support::make_machine_on(root.string());
    char name[] = "C:\\SGZ34.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }
  fs::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzMachine fuzz;
  std::ofstream(fuzz.root / "sgz00", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  const long needed = entries_needed(data, size);
  long loaded = -1;
  try {
    // Each input is a run of the reader of its own.
    const console::ConsoleRunRecord console_record;
    const reader::ReaderRunRecord record;
    loaded = reader::load_article("SGZ00");
  } catch (const pc::ProgramEnded&) {
    // The reader said the article is too long and ended.
  }
  const bool fits = needed <= reader::kLineTableEntries;
  if ((fits && loaded != needed) || (!fits && loaded != -1)) {
    std::fprintf(stderr, "fuzz_article: %ld entries needed, %ld loaded\n", needed, loaded);
    std::abort();
  }
  return 0;
}

// SPDX-License-Identifier: MIT
#include "programs/reader/article_loading.h"

#include "programs/console/console.h"
#include "programs/reader/cp437_text.h"
#include "programs/reader/line_table.h"
#include "programs/reader/reader_run.h"

namespace reader {
namespace {

constexpr int kTableFull = 9;
constexpr int kFileNotFound = 53;

console::FailureAnswer loading_failed(int failure) {
  console::set_colour(15);
  if (failure == kTableFull) {
    console::clear_screen();
    console::put_line("Túl hosszú a szöveg !"_cp437);
  } else if (failure == kFileNotFound) {
    console::clear_screen();
    console::put_line("A szoveg file nincs a könyvtárban !"_cp437);
  } else {
    console::put_line(console::number_text(failure));
  }
  console::end_program();
}

}  // namespace

int load_article(std::string_view file_name) {
  LineTable& line_table = reader_run().line_table;
  console::arm_failure_handler(loading_failed);
  console::open_text(file_name);
  int next = 0;
  while (!console::at_end()) {
    // One character more than the rest of the table holds tells a line that does not fit, however
    // long the file's line is.
    const std::size_t room = static_cast<std::size_t>(kLineTableEntries - next) * kLineWidth;
    if (!store_source_line(line_table, console::read_line(room + 1), next))
      console::raise_failure(kTableFull);
  }
  console::close_text();
  return next;
}

}  // namespace reader

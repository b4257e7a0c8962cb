// SPDX-License-Identifier: MIT
#include "programs/reader/printing.h"

#include "programs/console/console.h"
#include "programs/reader/cp437_text.h"
#include "programs/reader/line_table.h"
#include "programs/reader/print_layout.h"
#include "programs/reader/reader_run.h"

namespace reader {
namespace {

constexpr int kPrinterOff = 25;

console::FailureAnswer printing_failed(int failure) {
  console::set_colour(15);
  if (failure == kPrinterOff) {
    console::locate(23, 1);
    console::put_spaces(27);
    console::put_text("Kapcsolja be a nyomtatót!"_cp437);
    console::put_spaces(26);
    return console::FailureAnswer::retry;
  }
  console::put_line(console::number_text(failure));
  console::end_program();
}

}  // namespace

void print_article(int line_count, int page_count) {
  LineTable& line_table = reader_run().line_table;
  console::arm_failure_handler(printing_failed);
  for (int p = 1; p <= page_count; ++p) {
    for (const std::string& line : printed_page(line_table, line_count, p)) {
      console::printer_output({console::print_text(line)});
    }
  }
}

}  // namespace reader

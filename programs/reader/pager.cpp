// SPDX-License-Identifier: MIT
#include "programs/reader/pager.h"

#include <string>

#include "programs/console/console.h"
#include "programs/reader/cp437_text.h"
#include "programs/reader/key_codes.h"
#include "programs/reader/line_table.h"
#include "programs/reader/print_layout.h"
#include "programs/reader/printing.h"
#include "programs/reader/reader_run.h"

namespace reader {
namespace {

// Rows below the end of a short article are shown blank; the table may still hold an earlier
// article's lines there.
void show_text(int line_count, int f) {
  LineTable& line_table = reader_run().line_table;
  static const std::string kBlankRow(kLineWidth, ' ');
  console::set_colour(14, 0);
  for (int k = 0; k < kPageRows; ++k) {
    console::locate(k + 2, 3);
    console::put_line(f + k < line_count ? entry(line_table, f + k) : kBlankRow);
  }
}

void show_scroll_bar(int line_count, int f) {
  console::set_colour(4, 0);
  console::locate(2, 80);
  console::put_line("∞"_cp437);
  console::set_colour(7, 1);
  for (int r = 3; r <= 22; ++r) {
    console::locate(r, 80);
    console::put_line("▒"_cp437);
  }
  console::set_colour(4, 0);
  console::locate(23, 80);
  console::put_text("∞"_cp437);
  console::set_colour(4, 1);
  console::locate(thumb_row(line_count, f), 80);
  console::put_line("█"_cp437);
  console::set_colour(14, 1);
}

void show_page(int line_count, int f) {
  show_text(line_count, f);
  show_scroll_bar(line_count, f);
}

}  // namespace

ReaderState enter_pager(int line_count, DropdownName origin) {
  const int pages = page_count(line_count);
  const int last = last_first_line(line_count);
  int f = 0;
  show_page(line_count, f);
  for (;;) {
    console::set_colour(14, 0);
    const int key = console::wait_key();
    switch (key) {
      case kDown:
        f = std::min(f + 1, last);
        show_page(line_count, f);
        break;
      case kUp:
        f = std::max(f - 1, 0);
        show_page(line_count, f);
        break;
      case kPgDn:
        f = std::min(f + kPageRows, last);
        show_page(line_count, f);
        break;
      case kPgUp:
        f = std::max(f - kPageUpLines, 0);
        show_page(line_count, f);
        break;
      case kHome:
        if (f == 0) console::beep();
        f = 0;
        show_page(line_count, f);
        break;
      case kEnd:
        if (last_line_shown_at_bottom(line_count, f)) console::beep();
        f = last;
        show_page(line_count, f);
        break;
      case kEsc:
      case kSpace:
        return {StateKind::dropdown, origin};
      case 'q':
        print_article(line_count, pages);
        break;
      default:
        // "P" and "Q" never get here: they are Down and PgDn above, so only "p" opens Programokról
        // and only "q" prints.
        if (const auto d = dropdown_of_hot_letter(key)) return {StateKind::dropdown, *d};
        break;
    }
  }
}

}  // namespace reader

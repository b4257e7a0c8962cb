// SPDX-License-Identifier: MIT
// Printing: the bytes of the pages, and the printer switched off or out of paper.
#include <gtest/gtest.h>

#include "tests/reader/reader_run.h"

namespace reader_test {
namespace {

const std::string kCrLf = "\r\n";
const std::string kRule = std::string(78, '\xCD') + kCrLf;

// The bytes of page p of an article of `lines` numbered lines, written out from the page's layout.
std::string printed_page(const std::vector<std::string>& lines, int p) {
  std::string page = kCrLf;
  page += "       Byte Herald 03 " + std::string(37, ' ') + " " + std::to_string(p) + " .oldal" + kCrLf;
  page += kCrLf + kRule + kCrLf + kCrLf;
  for (int i = 0; i < 60; ++i) {
    const std::size_t k = std::size_t((p - 1) * 60 + i);
    page += (k < lines.size() ? lines[k] + std::string(76 - lines[k].size(), ' ') : "") + kCrLf;
  }
  page += kCrLf + kRule + kCrLf + kCrLf + kCrLf + kCrLf;
  return page;
}

std::string printed(const std::vector<std::string>& lines) {
  std::string all;
  for (int p = 1; p <= int(lines.size() + 59) / 60; ++p) all += printed_page(lines, p);
  return all;
}

TEST(Printing, SixtyLinesMakeOneFullPage) {
  ScratchDir dir("reader-print-60");
  const auto lines = numbered_lines("line", 60);
  write_article(dir, "sgz00", lines);
  const ReaderRun run = run_reader(dir, "n Enter q idle quit\n");
  ASSERT_EQ(run.printer.size(), 72u * 2 + 68 + 2 * 78 + 60 * 76);
  EXPECT_EQ(run.printer, printed(lines));
  // The header's page number starts at column 60.
  EXPECT_EQ(run.printer.substr(2 + 59, 9), " 1 .oldal");
}

TEST(Printing, SixtyOneLinesMakeTwoPagesTheSecondFilledWithEmptyLines) {
  ScratchDir dir("reader-print-61");
  const auto lines = numbered_lines("line", 61);
  write_article(dir, "sgz00", lines);
  const ReaderRun run = run_reader(dir, "n Enter q idle quit\n");
  EXPECT_EQ(run.printer, printed(lines));
  EXPECT_NE(run.printer.find(" 2 .oldal\r\n"), std::string::npos);
}

TEST(Printing, TextLinesKeepTheirTrailingSpacesAndLongLinesTheirCut) {
  ScratchDir dir("reader-print-cut");
  const std::string long_line(100, 'x');
  write_article(dir, "sgz00", {"short", long_line, "öü as code page 437"});
  const ReaderRun run = run_reader(dir, "n Enter q idle quit\n");
  const std::vector<std::string> entries = {"short", long_line.substr(0, 76), long_line.substr(76),
                                            "\x94\x81 as code page 437"};
  EXPECT_EQ(run.printer, printed(entries));
}

TEST(Printing, AnEmptyArticlePrintsNothing) {
  ScratchDir dir("reader-print-empty");
  dir.write("sgz00", "");
  const ReaderRun run = run_reader(dir, "n Enter q idle quit\n");
  EXPECT_EQ(run.printer, "");
  EXPECT_EQ(count_events(run.events, "beep"), 0);
}

TEST(Printing, PrintingTwicePrintsTheSamePagesTwice) {
  ScratchDir dir("reader-print-twice");
  const auto lines = numbered_lines("line", 61);
  write_article(dir, "sgz00", lines);
  const ReaderRun run = run_reader(dir, "n Enter q q idle text:after.txt quit\n");
  EXPECT_EQ(run.printer, printed(lines) + printed(lines));
  // The page is not redrawn and the pager goes on.
  EXPECT_EQ(cells(dir.read("after.txt"), 2, 3, 10), "line 000");
}

TEST(Printing, PrinterSwitchedOffAsksForItAndResumes) {
  ScratchDir dir("reader-print-off");
  const auto lines = numbered_lines("line", 61);
  write_article(dir, "sgz00", lines);
  const ReaderRun run = run_reader(dir,
                                   "n Enter printer:off q wait:2000ms text:asking.txt attr:asking.attr "
                                   "printer:on idle text:done.txt Down idle text:moved.txt quit\n");
  const std::string asking = dir.read("asking.txt");
  EXPECT_EQ(row(asking, 23),
            std::string(27, ' ') + "Kapcsolja be a nyomtatót!" + std::string(26, ' ') + " ∞");
  EXPECT_EQ(attr_at(dir.read("asking.attr"), 23, 1), "0F");
  EXPECT_EQ(attr_at(dir.read("asking.attr"), 23, 30), "0F");
  EXPECT_EQ(cells(asking, 22, 3, 10), "line 020");
  // Nothing lost and nothing twice once the printer answers; the request stays until the page is
  // drawn again.
  EXPECT_EQ(run.printer, printed(lines));
  EXPECT_EQ(row(dir.read("done.txt"), 23), row(asking, 23));
  EXPECT_EQ(cells(dir.read("moved.txt"), 23, 3, 10), "line 022");
}

TEST(Printing, OutOfPaperEndsWithTheFailureNumber) {
  ScratchDir dir("reader-print-paper");
  write_article(dir, "sgz00", numbered_lines("line", 30));
  const ReaderRun run = run_reader(dir, "n Enter printer:paperout q\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.printer, "");
  // At the cursor, which the thumb on row 3 left at the start of row 4, in bright white.
  EXPECT_EQ(cells(run.text, 4, 1, 6), " 27 ne");
  EXPECT_EQ(attr_at(run.attr, 4, 1), "0F");
  EXPECT_EQ(cells(run.text, 2, 3, 10), "line 000");
}

}  // namespace
}  // namespace reader_test

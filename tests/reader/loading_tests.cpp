// SPDX-License-Identifier: MIT
// Loading articles into the 76-column line table: cutting, the empty file, the table's limit and
// the messages of the loading failures.
#include <gtest/gtest.h>

#include "tests/reader/reader_run.h"

namespace reader_test {
namespace {

std::string letters(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

std::string padded(const std::string& s) {
  return s + std::string(76 - s.size(), ' ');
}

TEST(Loading, CutsLongLinesInto76ColumnPiecesWithoutWrapping) {
  ScratchDir dir("reader-cut");
  const std::string l76 = letters(76), l77 = letters(77), l152 = letters(152), l160 = letters(160);
  write_article(dir, "sgz00", {l76, l77, l152, "", l160, "end"});
  run_reader(dir, "n Enter idle text:page.txt quit\n");
  const std::string page = dir.read("page.txt");
  const std::string want[] = {
      l76,        l77.substr(0, 76),  padded(l77.substr(76)), l152.substr(0, 76),       l152.substr(76),
      padded(""), l160.substr(0, 76), l160.substr(76, 76),    padded(l160.substr(152)), padded("end")};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(cells(page, 2 + i, 3, 78), want[i]) << "row " << 2 + i;
}

TEST(Loading, TabsAndStrayLineFeedsAreKeptAsTheyCome) {
  ScratchDir dir("reader-raw");
  // A lone LF belongs to its line; a tab is one character, not expanded.
  dir.write("sgz00", "a\tb\nc\r\nnext\r\n");
  run_reader(dir, "n Enter idle text:page.txt quit\n");
  EXPECT_EQ(cells(dir.read("page.txt"), 2, 3, 8), "a○b◙c ");
  EXPECT_EQ(cells(dir.read("page.txt"), 3, 3, 7), "next ");
}

TEST(Loading, AnEmptyFileGivesAnEmptyPage) {
  ScratchDir dir("reader-empty");
  dir.write("sgz00", "");
  const ReaderRun run = run_reader(dir, "n Enter idle text:page.txt attr:page.attr quit\n");
  const std::string page = dir.read("page.txt");
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(cells(page, r, 3, 78), std::string(76, ' ')) << "row " << r;
  EXPECT_EQ(cells(page, 22, 80, 80), "█");
}

TEST(Loading, SixHundredEightyNineLinesFitTheTable) {
  ScratchDir dir("reader-689");
  write_article(dir, "sgz00", numbered_lines("line", 689));
  const ReaderRun run = run_reader(dir, "n Enter End idle text:end.txt quit\n");
  const std::string page = dir.read("end.txt");
  EXPECT_EQ(cells(page, 2, 3, 10), "line 667");
  EXPECT_EQ(cells(page, 23, 3, 10), "line 688");
}

// Ends the reader: the screen cleared in bright white on the drop-down's cyan, the message on row 1.
void expect_loading_message(const ReaderRun& run, const std::string& message) {
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(row(run.text, 1), message + std::string(80 - pc::cp437(message).size(), ' '));
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(row(run.text, r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(attr_at(run.attr, 1, 1), "3F");
  EXPECT_EQ(attr_at(run.attr, 25, 80), "3F");
}

TEST(Loading, AnArticleNeeding690EntriesIsTooLong) {
  ScratchDir dir("reader-690");
  auto lines = numbered_lines("line", 688);
  lines.push_back(letters(77));  // two entries: 690 in all
  write_article(dir, "sgz00", lines);
  expect_loading_message(run_reader(dir, "n Enter\n"), "Túl hosszú a szöveg !");
}

TEST(Loading, ALineWithNoEndFitsExactlyTheWholeTable) {
  ScratchDir dir("reader-one-line");
  dir.write("sgz00", letters(689 * 76));  // no line end at all: one line of 689 entries
  const ReaderRun run = run_reader(dir, "n Enter End idle text:end.txt quit\n");
  EXPECT_EQ(cells(dir.read("end.txt"), 23, 3, 78), letters(689 * 76).substr(688 * 76));
  ScratchDir longer("reader-one-line-more");
  longer.write("sgz00", letters(689 * 76 + 1));
  expect_loading_message(run_reader(longer, "n Enter\n"), "Túl hosszú a szöveg !");
}

TEST(Loading, AMissingFileEndsTheReader) {
  ScratchDir dir("reader-missing");
  write_all_articles(dir);
  std::remove(dir.file("sgz03").c_str());
  expect_loading_message(run_reader(dir, "n Down Down Down Enter\n"), "A szoveg file nincs a könyvtárban !");
}

// A read error is neither "too long" nor "missing": its number is shown at the cursor (below the
// drop-down's last title) over the screen as it was.
TEST(Loading, AnyOtherFailureShowsItsNumber) {
  ScratchDir dir("reader-read-error");
  write_all_articles(dir);
  const ReaderRun run = run_reader(dir, "n Enter\n", "", {"--fail-disk=read:SGZ00"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(cells(run.text, 22, 1, 5), " 57  ");
  EXPECT_EQ(attr_at(run.attr, 22, 2), "3F");
  EXPECT_EQ(cells(run.text, 1, 1, 11), "Byte Herald");
  EXPECT_EQ(cells(run.text, 3, 14, 28), " Byte  Herald  ");
}

TEST(Loading, AShortArticleAfterALongOneShowsBlankRowsBelowItsEnd) {
  ScratchDir dir("reader-short-after-long");
  write_article(dir, "sgz00", numbered_lines("long", 60));
  write_article(dir, "sgz01", {"short one", "short two"});
  run_reader(dir, "n Enter Space Down Enter idle text:short.txt attr:short.attr quit\n");
  const std::string page = dir.read("short.txt");
  EXPECT_EQ(cells(page, 2, 3, 11), "short one");
  EXPECT_EQ(cells(page, 3, 3, 11), "short two");
  for (int r = 4; r <= 23; ++r) EXPECT_EQ(cells(page, r, 3, 78), std::string(76, ' ')) << "row " << r;
  EXPECT_EQ(attr_at(dir.read("short.attr"), 10, 3), "0E");
}

}  // namespace
}  // namespace reader_test

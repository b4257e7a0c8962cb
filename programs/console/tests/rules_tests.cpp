// SPDX-License-Identifier: MIT
// The console's pure rules: key codes, attributes, printer numbers and tabs, printer status, and
// the splitting of text file lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/console/console.h"
#include "programs/console/console_internal.h"

namespace console {
namespace {

TEST(KeyCode, ExtendedKeysShareTheLetterCodes) {
  struct Case {
    std::string key;
    int code;
  };
  const Case cases[] = {
      {std::string{'\0', 72}, 72},  // Up
      {"H", 72},
      {std::string{'\0', 80}, 80},  // Down
      {"P", 80},
      {"p", 112},
      {std::string{'\0', 75}, 75},  // Left
      {"K", 75},
      {"k", 107},
      {std::string{'\0', 73}, 73},  // PgUp
      {std::string{'\0', 81}, 81},  // PgDn
      {std::string{'\0', 71}, 71},  // Home
      {std::string{'\0', 79}, 79},  // End
      {"\r", 13},
      {"\x1b", 27},
      {" ", 32},
      {"\x82", 130},  // é stays positive
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(key_code(c.key), c.code) << static_cast<int>(c.key.back());
}

TEST(TextAttribute, BackgroundAboveSevenShowsMinusEight) {
  EXPECT_EQ(text_attribute(7, 0), 0x07);
  EXPECT_EQ(text_attribute(15, 4), 0x4F);
  EXPECT_EQ(text_attribute(15, 8), 0x0F);  // 8 shows black
  EXPECT_EQ(text_attribute(0, 11), 0x30);  // 11 shows cyan
  EXPECT_EQ(text_attribute(20, 1), 0x94);  // 16-31 blink
  EXPECT_EQ(text_attribute(0, 0), 0x00);
}

TEST(PrinterNumbers, SignPlaceDigitsAndASpace) {
  EXPECT_EQ(number_text(1), " 1 ");
  EXPECT_EQ(number_text(0), " 0 ");
  EXPECT_EQ(number_text(12345), " 12345 ");
  EXPECT_EQ(number_text(-3), "-3 ");
  EXPECT_EQ(number_text(-2147483647 - 1), "-2147483648 ");
}

TEST(PrinterTabs, FillToTheColumnOrGoToTheNextLine) {
  EXPECT_EQ(tab_fill(1, 7), "      ");
  EXPECT_EQ(tab_fill(23, 60), std::string(37, ' '));
  EXPECT_EQ(tab_fill(7, 7), "");
  EXPECT_EQ(tab_fill(10, 4), "\r\n   ");
  EXPECT_EQ(tab_fill(1, 0), "");  // below column 1 counts as column 1
}

TEST(PrinterStatus, OffAndPaperOutAreFailures) {
  EXPECT_EQ(printer_failure(0x90), 0);   // not busy, selected
  EXPECT_EQ(printer_failure(0xD0), 0);   // acknowledged too
  EXPECT_EQ(printer_failure(0x01), 25);  // time-out
  EXPECT_EQ(printer_failure(0x08), 25);  // I/O error: switched off
  EXPECT_EQ(printer_failure(0x09), 25);
  EXPECT_EQ(printer_failure(0x28), 27);  // out of paper
  EXPECT_EQ(printer_failure(0x30), 27);
}

// The lines of `data` as at_end and read_line take them.
std::vector<std::string> split_all(const std::string& data) {
  std::vector<std::string> lines;
  LineSplitter splitter;
  std::size_t pos = 0;
  for (;;) {
    if (splitter.skip_lf && pos < data.size() && data[pos] == '\n') ++pos;
    splitter.skip_lf = false;
    if (pos == data.size()) return lines;
    splitter.cr_is_text = false;
    std::string line;
    while (pos < data.size() && !split_byte(splitter, static_cast<uint8_t>(data[pos++]), line)) {
    }
    lines.push_back(line);
  }
}

TEST(LineSplitting, CrEndsLoneLfStaysZeroIsDropped) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"abc\r\ndef\r\n", {"abc", "def"}},
      {"abc\rdef\r", {"abc", "def"}},
      {"abc", {"abc"}},
      {"a\nb\r\nc", {"a\nb", "c"}},          // lone LF belongs to the line
      {"a\n\rb\r\n", {"a\n\rb"}},            // so does a CR right after it
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},    // empty line kept
      {"a\r\n\nb\r\n", {"a", "\nb"}},        // only one LF is skipped
      {std::string("a\0b\r\n", 5), {"ab"}},  // code 0 dropped
      {"\t x \r\n", {"\t x "}},              // tabs and spaces kept as they are
  };
  for (const Case& c : cases) EXPECT_EQ(split_all(c.data), c.lines) << c.data;
}

TEST(StandardTexts, TableAndUnprintable) {
  EXPECT_EQ(standard_failure_text(25), "Device fault");
  EXPECT_EQ(standard_failure_text(53), "File not found");
  EXPECT_EQ(standard_failure_text(62), "Input past end of file");
  EXPECT_EQ(standard_failure_text(76), "Path not found");
  EXPECT_EQ(standard_failure_text(52), "Unprintable error");
  EXPECT_EQ(standard_failure_text(0), "Unprintable error");
}

}  // namespace
}  // namespace console

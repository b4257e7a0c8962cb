// SPDX-License-Identifier: MIT
// The console services as the menu programs use them: a small program over them, run under the
// launcher with key tapes, its screens and the event log looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_pc.h"

namespace {

using bh_test::lines_of;
using bh_test::PcRun;
using bh_test::ScratchDir;

// Text of a snapshot row without its trailing spaces.
std::string row_text(const std::string& snapshot, int row) {
  const auto lines = lines_of(snapshot);
  if (row < 1 || row > static_cast<int>(lines.size())) return "<no row " + std::to_string(row) + ">";
  std::string line = lines[row - 1];
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The attribute of a cell in an attribute snapshot (row and column 1-based), as two hex digits.
std::string cell_attr(const std::string& snapshot, int row, int column) {
  const auto lines = lines_of(snapshot);
  return lines.at(row - 1).substr((column - 1) * 2, 2);
}

// Runs the probe with a scenario and a tape in the scratch folder.
PcRun run_probe(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& scenario,
                const std::vector<std::string>& options = {}) {
  std::vector<std::string> command = {"console_probe"};
  command.insert(command.end(), scenario.begin(), scenario.end());
  return bh_test::run_headless(dir, tape, command, options, bh_test::bin_dir() + "/console_probe");
}

TEST(WaitKey, DiscardsTypeAheadAndFollowsTheKeyCodeRule) {
  ScratchDir dir("console-keys");
  // a, b and c wait before the first question and are lost; then one key per question.
  const PcRun run = run_probe(dir, "{ Space a b c } d Down P p Up H k Left K Enter Space Esc\n", {"keys"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string screen = dir.read("end.txt");
  const std::vector<std::string> expected = {"ready", " 100", " 80", " 80", " 112", " 72", " 72",
                                             " 107",  " 75",  " 75", " 13", " 32",  " 27"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(row_text(screen, static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
  }
}

TEST(PollKey, KeyStringsAndTheSpaceWait) {
  ScratchDir dir("console-strings");
  // Before the Space every key is discarded; then poll_key gives one or two characters.
  const PcRun run = run_probe(dir, "x Enter Up Space H Up F1 PgDn Esc\n", {"strings"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string screen = dir.read("end.txt");
  const std::vector<std::string> expected = {"ready", "space", "48", "0048", "003B", "0051", "1B"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(row_text(screen, static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
  }
}

TEST(Screen, ColoursCursorAndWrapping) {
  ScratchDir dir("console-colours");
  const PcRun run = run_probe(
      dir, "text:mid.txt attr:mid.attr shot:border.png x attr:black.attr text:black.txt x\n", {"colours"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string text = dir.read("mid.txt");
  const std::string attr = dir.read("mid.attr");
  EXPECT_EQ(row_text(text, 1), "ABC");
  EXPECT_EQ(cell_attr(attr, 1, 1), "0F");  // background 8 shows black
  EXPECT_EQ(cell_attr(attr, 1, 2), "3F");  // background 11 shows cyan
  EXPECT_EQ(cell_attr(attr, 1, 3), "94");  // foreground 20: red, blinking
  // put_line of an empty text: only the line break.
  EXPECT_EQ(row_text(text, 5), "");
  EXPECT_EQ(row_text(text, 6), "D");
  // Past column 80 the text goes on at column 1 of the next row.
  EXPECT_EQ(row_text(text, 3).substr(77), "EFG");
  EXPECT_EQ(row_text(text, 4), "HI");
  // A line that fills column 80 breaks once.
  EXPECT_EQ(row_text(text, 7).substr(79), "J");
  EXPECT_EQ(row_text(text, 8), "K");
  EXPECT_EQ(row_text(text, 10), "   LM");
  EXPECT_EQ(cell_attr(attr, 10, 5), "02");  // the background was kept
  // After set_colour 0, 0, 0 and clear_screen every cell is a black space.
  for (const std::string& line : lines_of(dir.read("black.attr"))) EXPECT_EQ(line, std::string(160, '0'));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(dir.read("black.txt"), row), "");
}

TEST(Screen, SaveAreaKeepsEveryCell) {
  ScratchDir dir("console-save");
  const PcRun run = run_probe(dir, "text:other.txt x text:restored.txt attr:restored.attr x\n", {"save"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(row_text(dir.read("other.txt"), 1), "other screen");
  EXPECT_EQ(row_text(dir.read("restored.txt"), 1), "saved screen");
  for (const std::string& line : lines_of(dir.read("restored.attr")))
    EXPECT_EQ(line, [] {
      std::string s;
      for (int i = 0; i < 80; ++i) s += "1E";
      return s;
    }());
}

TEST(Printer, HandlerRetriesTheStatementUntilThePrinterIsOn) {
  ScratchDir dir("console-print");
  const PcRun run = run_probe(dir, "printer:off x wait:300ms text:asking.txt printer:on text:done.txt x\n",
                              {"print"}, {"--printer=" + dir.file("lpt1")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(row_text(dir.read("asking.txt"), 23), std::string(27, ' ') + "Kapcsolja be a nyomtatót!");
  EXPECT_EQ(row_text(dir.read("asking.txt"), 2), "");  // still printing the first line
  EXPECT_EQ(row_text(dir.read("done.txt"), 2), "printed");
  // Each statement came out once and whole: tabs filled with spaces, the number as " 1 ", a tab to
  // a passed column on the next line, a statement without its line end continued by the next.
  const std::string expected = std::string(6, ' ') + " Byte Herald 03 " + std::string(59 - 22, ' ') +
                               " 1 .oldal\r\n" + "first \r\n  next line\r\n" + "\xCD\xCD\xCD!\r\n";
  EXPECT_EQ(dir.read("lpt1"), expected);
}

TEST(Printer, ARetryGoesOnWithTheFirstByteNotPrinted) {
  // The printer goes off at the first byte, inside a line, on a tab's spaces, on the CR and on the
  // LF of a line end, several times at one place, and at the last byte.
  const std::string expected = std::string(6, ' ') + " Byte Herald 03 " + std::string(59 - 22, ' ') +
                               " 1 .oldal\r\n" + "first \r\n  next line\r\n" + "\xCD\xCD\xCD!\r\n";
  const std::vector<std::string> places = {"0", "12", "3,40", "68", "69", "20,20,20", "0,1,2,3", "96"};
  for (const std::string& at : places) {
    ScratchDir dir("console-print-flaky");
    const PcRun run = run_probe(dir, "", {"print-flaky", at}, {"--printer=" + dir.file("lpt1")});
    ASSERT_EQ(run.exit_code, 0) << at << run.err;
    EXPECT_EQ(dir.read("lpt1"), expected) << "printer off at " << at;
    EXPECT_EQ(row_text(dir.read("end.txt"), 2), "printed") << at;
    EXPECT_EQ(row_text(dir.read("end.txt"), 23), std::string(27, ' ') + "Kapcsolja be a nyomtatót!") << at;
  }
}

TEST(Failures, UnhandledFailuresEndWithTheStandardText) {
  struct Case {
    std::string tape;
    std::vector<std::string> scenario;
    int failure;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"printer:off x\n", {"print-unhandled"}, 25, "Device fault"},
      {"printer:paperout x\n", {"print-unhandled"}, 27, "Out of paper"},
      {"", {"file", "nosuch.txt"}, 53, "File not found"},
      {"", {"file-past", "lines"}, 62, "Input past end of file"},
      {"", {"bad-colour"}, 5, "Illegal function call"},
  };
  for (const Case& c : cases) {
    ScratchDir dir("console-failure");
    dir.write("lines", "one\r\n");
    const PcRun run = run_probe(dir, c.tape, c.scenario);
    EXPECT_EQ(run.exit_code, c.failure) << c.text << run.err;
    const std::string screen = dir.read("end.txt");
    EXPECT_NE(screen.find(c.text), std::string::npos) << screen;
    EXPECT_EQ(screen.find("not reached"), std::string::npos);
  }
}

TEST(TextFile, LinesAsReadLineSplitsThem) {
  ScratchDir dir("console-file");
  // Longer than the read buffer, so a CR LF pair falls across a boundary.
  std::string data =
      std::string(510, 'x') + "\r\n" + "a\nb\r\n" + "c\n\rd\r" + std::string("e\0f\r\n", 5) + "\r\n" + "last";
  dir.write("article", data);
  const PcRun run = run_probe(dir, "", {"file", "ARTICLE"});  // names match without regard to case
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string screen = dir.read("end.txt");
  std::string x510;
  for (int i = 0; i < 510; ++i) x510 += "78";
  // The first line is 1022 hex digits long and wraps over 13 rows; the rest follow.
  std::string all;
  for (int row = 1; row <= 25; ++row) all += row_text(screen, row) + "|";
  EXPECT_NE(all.find("[" + x510.substr(0, 79)), std::string::npos) << all;
  const std::vector<std::string> later = {"[610A62]", "[630A0D64]", "[6566]", "[]", "[6C617374]", "end"};
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(row_text(screen, row));
  const auto first = std::find(rows.begin(), rows.end(), later[0]);
  ASSERT_NE(first, rows.end()) << all;
  for (std::size_t i = 0; i < later.size(); ++i) EXPECT_EQ(*(first + static_cast<long>(i)), later[i]);
}

TEST(TextFile, EmptyFileHasEnded) {
  ScratchDir dir("console-empty");
  dir.write("empty", "");
  ASSERT_EQ(run_probe(dir, "", {"file", "empty"}).exit_code, 0);
  EXPECT_EQ(row_text(dir.read("end.txt"), 1), "end");
}

TEST(RunCommand, MissingProgramReturnsAndColoursStay) {
  ScratchDir dir("console-missing");
  const PcRun run = run_probe(dir, "", {"missing"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string text = dir.read("end.txt");
  const std::string attr = dir.read("end.attr");
  EXPECT_EQ(row_text(text, 1), "Bad command or file name");
  EXPECT_EQ(row_text(text, 2), "back");
  EXPECT_EQ(cell_attr(attr, 2, 1), "0A");  // the caller's colours are unchanged
  // The listing of "dir" follows, then the next write of the program in its own colours.
  EXPECT_NE(text.find("Directory of C:"), std::string::npos);
  const auto rows = lines_of(text);
  int back_again = 0;
  for (int row = 1; row <= 25; ++row) {
    if (row_text(text, row) == "back again") back_again = row;
  }
  ASSERT_GT(back_again, 3) << text;
  EXPECT_EQ(cell_attr(attr, back_again, 1), "0C");
  const auto events = bh_test::log_events(dir.read("log"));
  EXPECT_NE(std::find(events.begin(), events.end(), "command nosuch.exe"), events.end());
}

TEST(RunCommand, ListingLandsInTheCellsColours) {
  // The start-up program's joke: black on black, then "dir c:"; the listing is there, unseen.
  ScratchDir dir("console-dir");
  const PcRun run = run_probe(dir, "text:dir.txt attr:dir.attr x\n", {"dir-black"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(dir.read("dir.txt").find(" Directory of C:\\"), std::string::npos) << dir.read("dir.txt");
  for (const std::string& line : lines_of(dir.read("dir.attr"))) EXPECT_EQ(line, std::string(160, '0'));
}

TEST(BeepAndPause, TwentyThousandCountsAreASecond) {
  ScratchDir dir("console-pause");
  ASSERT_EQ(run_probe(dir, "", {"pause"}).exit_code, 0);
  std::vector<long> beeps;
  for (const std::string& line : lines_of(dir.read("log"))) {
    if (line.find(" beep") != std::string::npos) beeps.push_back(std::stol(line));
  }
  ASSERT_EQ(beeps.size(), 3u);
  EXPECT_NEAR(static_cast<double>(beeps[1] - beeps[0]), 1000, 5);
  EXPECT_NEAR(static_cast<double>(beeps[2] - beeps[1]), 100, 5);
}

}  // namespace

namespace {

TEST(RunCommand, TooLittleMemoryForTheInterpreterIsFailure7) {
  // Somewhere between the least memory the probe itself needs and what the interpreter needs on
  // top of it, run_command fails with 7 and the program ends with its text.
  ScratchDir dir("console-memory");
  bool seen = false;
  for (int kb = 64; kb <= 200 && !seen; kb += 2) {
    const PcRun run = run_probe(dir, "", {"missing"}, {"--memory=" + std::to_string(kb)});
    if (run.exit_code == 0) break;  // enough for both: too late
    if (run.exit_code != 7) continue;
    EXPECT_EQ(row_text(dir.read("end.txt"), 1), "Out of memory") << kb << " KB";
    seen = true;
  }
  EXPECT_TRUE(seen);
}

}  // namespace

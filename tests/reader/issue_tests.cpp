// SPDX-License-Identifier: MIT
// The reader on the issue's own disk: every title opens its article, and a person's whole visit
// from boot through the music player into the reader and out again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/reader/reader_run.h"

namespace reader_test {
namespace {

struct Title {
  const char* letter;
  int row;  // 1-based in its drop-down
  const char* file;
};

const Title kTitles[] = {
    {"n", 1, "sgz00"}, {"n", 2, "sgz01"}, {"n", 3, "sgz02"},     {"n", 4, "sgz03"}, {"n", 5, "sgz04"},
    {"n", 6, "sgz05"}, {"n", 7, "sgz06"}, {"n", 8, "sgz07"},     {"n", 9, "sgz37"}, {"n", 10, "sgz38"},
    {"t", 1, "sgz08"}, {"t", 2, "sgz09"}, {"t", 3, "sgz10"},     {"t", 4, "sgz11"}, {"t", 5, "sgz12"},
    {"f", 1, "sgz13"}, {"f", 2, "sgz14"}, {"f", 3, "sgz15"},     {"f", 4, "sgz16"}, {"f", 5, "sgz17"},
    {"f", 6, "sgz18"}, {"f", 7, "sgz19"}, {"p", 1, "sgz20"},     {"p", 2, "sgz21"}, {"p", 3, "sgz22"},
    {"p", 4, "sgz23"}, {"p", 5, "sgz24"}, {"u", 1, "sgz25"},     {"u", 2, "sgz26"}, {"u", 3, "sgz27"},
    {"u", 4, "sgz28"}, {"u", 5, "sgz29"}, {"k", 1, "sgz50.exe"},
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of an article file (code page 437, CR LF).
std::vector<std::string> article_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string first_entry(const std::vector<std::string>& lines) {
  const std::string first = lines.empty() ? "" : lines[0].substr(0, 76);
  return pc::utf8_from_cp437(first + std::string(76 - first.size(), ' '));
}

TEST(Issue, EveryTitleOpensItsArticle) {
  ScratchDir dir("reader-issue");
  std::string tape;
  int i = 0;
  for (const Title& t : kTitles) {
    tape += t.letter;
    for (int k = 1; k < t.row; ++k) tape += " Down";
    tape += " Enter idle text:a" + std::to_string(i++) + ".txt Esc Esc\n";
  }
  const ReaderRun run = run_reader(dir, tape + "Esc\n", bh_test::disk_dir());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  i = 0;
  for (const Title& t : kTitles) {
    SCOPED_TRACE(t.file);
    const auto lines = article_lines(read_file(bh_test::disk_dir() + "/" + t.file));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(cells(dir.read("a" + std::to_string(i++) + ".txt"), 2, 3, 78), first_entry(lines));
  }
}

// What the issue's articles promise a reader: CR LF text, several longer than a page, one longer
// than a printed page, and some lines the pager has to cut.
TEST(Issue, ArticlesAreLongAndShortAsAMagazineIs) {
  int over_a_page = 0, over_a_printed_page = 0, cut_lines = 0;
  for (const Title& t : kTitles) {
    SCOPED_TRACE(t.file);
    const std::string bytes = read_file(bh_test::disk_dir() + "/" + t.file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const auto lines = article_lines(bytes);
    std::size_t crs = 0;
    for (char c : bytes) crs += c == '\r';
    EXPECT_EQ(crs, lines.size()) << "a CR that does not end a line";
    over_a_page += lines.size() > 22;
    over_a_printed_page += lines.size() > 60;
    for (const auto& l : lines) cut_lines += l.size() > 76;
  }
  EXPECT_GE(over_a_page, 5);
  EXPECT_GE(over_a_printed_page, 1);
  EXPECT_GE(cut_lines, 3);
}

// Boot, the card, speed and sound screens, the music player running the reader, an article read
// and printed, and Esc out through the reader's farewell to boot's.
TEST(Issue, APersonsVisit) {
  ScratchDir dir("reader-visit");
  const std::string disk = bh_test::disk_dir();
  ASSERT_TRUE(std::filesystem::exists(disk + "/boot.exe")) << "the disk is not assembled";
  dir.write("tape",
            "Space 2 1 2\n"                                             // CGA, 10-21 MHz, COVOX on LPT1
            "idle text:title.txt\n"                                     // the reader's title screen
            "u Enter idle text:guide.txt PgDn End idle text:end.txt\n"  // "Ventura oktató", to its end
            "q idle\n"                                                  // printed
            "Esc idle text:userek.txt Esc Esc\n");                      // the drop-down, the main menu, out
  const bh_test::PcRun pc =
      bh_test::run_pc({"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"),
                       "--log=" + dir.file("log"), "--printer=" + dir.file("lpt1"),
                       "--text-on-exit=" + dir.file("bye.txt"), "--drive=C:" + disk, "--timeout=600", "boot"},
                      dir.path());
  EXPECT_EQ(pc.exit_code, 0) << pc.err;
  const auto events = bh_test::log_events(dir.read("log"));
  EXPECT_EQ(count_events(events, "command sgz33.com /a /l1 /q=sgz34.exe savage.mod"), 1);
  EXPECT_EQ(count_events(events, "command sgz34.exe"), 1);

  expect_screen("title.txt", dir.read("title.txt"));
  const auto guide = article_lines(read_file(disk + "/sgz25"));
  ASSERT_GT(guide.size(), 60u);
  EXPECT_EQ(cells(dir.read("guide.txt"), 2, 3, 78), first_entry(guide));
  const std::string last = guide.back().substr(0, 76);
  EXPECT_EQ(cells(dir.read("end.txt"), 23, 3, 78),
            pc::utf8_from_cp437(last + std::string(76 - last.size(), ' ')));
  EXPECT_EQ(cells(dir.read("userek.txt"), 3, 55, 72), "  Ventura oktató  ");

  // Two printed pages of 72 lines, the article's lines among them.
  const std::string printed = dir.read("lpt1");
  std::size_t lines = 0;
  for (std::size_t at = printed.find("\r\n"); at != std::string::npos; at = printed.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 144u);
  EXPECT_NE(printed.find(" 2 .oldal\r\n"), std::string::npos);
  EXPECT_NE(printed.find(guide[10]), std::string::npos);

  // Boot has the last word.
  EXPECT_EQ(cells(dir.read("bye.txt"), 1, 1, 34), "      Remélem jól szórakoztál !!!!");
}

}  // namespace
}  // namespace reader_test

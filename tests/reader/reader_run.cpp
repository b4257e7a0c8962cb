// SPDX-License-Identifier: MIT
#include "tests/reader/reader_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"

namespace reader_test {

ReaderRun run_reader(const ScratchDir& dir, const std::string& tape, const std::string& drive,
                     const std::vector<std::string>& more) {
  dir.write("tape", tape);
  std::remove(dir.file("lpt1").c_str());
  std::vector<std::string> args = {"--display=none",
                                   "--clock=virtual",
                                   "--keys=" + dir.file("tape"),
                                   "--log=" + dir.file("log"),
                                   "--printer=" + dir.file("lpt1"),
                                   "--text-on-exit=" + dir.file("end.txt"),
                                   "--attr-on-exit=" + dir.file("end.attr"),
                                   "--timeout=3600"};
  if (!drive.empty()) args.push_back("--drive=C:" + drive);
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(bh_test::bin_dir() + "/sgz34");
  const bh_test::PcRun pc = bh_test::run_pc(args, dir.path());
  ReaderRun run;
  run.exit_code = pc.exit_code;
  run.err = pc.err;
  run.events = bh_test::log_events(dir.read("log"));
  run.printer = dir.read("lpt1");
  run.text = dir.read("end.txt");
  run.attr = dir.read("end.attr");
  return run;
}

void write_article(const ScratchDir& dir, const std::string& name,
                   const std::vector<std::string>& utf8_lines) {
  std::string bytes;
  for (const std::string& line : utf8_lines) bytes += pc::cp437(line) + "\r\n";
  dir.write(name, bytes);
}

void write_all_articles(const ScratchDir& dir) {
  const char* names[] = {"sgz00", "sgz01", "sgz02", "sgz03", "sgz04", "sgz05",    "sgz06", "sgz07", "sgz08",
                         "sgz09", "sgz10", "sgz11", "sgz12", "sgz13", "sgz14",    "sgz15", "sgz16", "sgz17",
                         "sgz18", "sgz19", "sgz20", "sgz21", "sgz22", "sgz23",    "sgz24", "sgz25", "sgz26",
                         "sgz27", "sgz28", "sgz29", "sgz37", "sgz38", "sgz50.exe"};
  for (const char* name : names) write_article(dir, name, {std::string("file ") + name, "second line"});
}

std::vector<std::string> numbered_lines(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", i);
    lines.push_back(prefix + " " + number);
  }
  return lines;
}

std::vector<std::string> rows_of(const std::string& snapshot) {
  std::vector<std::string> rows;
  std::istringstream in(snapshot);
  std::string line;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

std::string row(const std::string& text_snapshot, int r) {
  const auto rows = rows_of(text_snapshot);
  return r >= 1 && r <= int(rows.size()) ? rows[r - 1] : std::string();
}

std::string cells(const std::string& text_snapshot, int r, int c1, int c2) {
  // Columns are characters, not bytes: go through code page 437 and back.
  const std::string cp = pc::cp437(row(text_snapshot, r));
  if (int(cp.size()) < c2) return {};
  return pc::utf8_from_cp437(cp.substr(c1 - 1, c2 - c1 + 1));
}

std::string attr_at(const std::string& attr_snapshot, int r, int c) {
  const std::string line = row(attr_snapshot, r);
  return int(line.size()) >= 2 * c ? line.substr(2 * (c - 1), 2) : std::string();
}

int count_events(const std::vector<std::string>& events, const std::string& event) {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::string expected(const std::string& name) {
  std::ifstream in(bh_test::source_dir() + "/tests/reader/expected/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void expect_screen(const std::string& name, const std::string& actual) {
  const std::string want = expected(name);
  EXPECT_FALSE(want.empty()) << "no golden screen " << name;
  if (actual != want) {
    std::ofstream(bh_test::source_dir() + "/tests/reader/expected/" + name + "-ACTUAL", std::ios::binary)
        << actual;
    ADD_FAILURE() << "screen differs from " << name << " (written beside it as " << name << "-ACTUAL)";
  }
}

}  // namespace reader_test

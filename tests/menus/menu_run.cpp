// SPDX-License-Identifier: MIT
#include "tests/menus/menu_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace menus_test {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The rows that differ, at most a few, for the failure message.
std::string row_differences(const std::string& actual, const std::string& expected) {
  const auto a = lines_of(actual);
  const auto e = lines_of(expected);
  std::string out;
  int shown = 0;
  for (std::size_t row = 0; row < std::max(a.size(), e.size()) && shown < 4; ++row) {
    const std::string ar = row < a.size() ? a[row] : "<none>";
    const std::string er = row < e.size() ? e[row] : "<none>";
    if (ar == er) continue;
    out += "row " + std::to_string(row + 1) + "\n  actual:   [" + ar + "]\n  expected: [" + er + "]\n";
    ++shown;
  }
  return out;
}

}  // namespace

std::vector<std::string> lines_of(const std::string& text) {
  return bh_test::lines_of(text);
}

bh_test::PcRun run_with_tape(const bh_test::ScratchDir& dir, const std::string& tape,
                             const std::vector<std::string>& program,
                             const std::vector<std::string>& options) {
  return bh_test::run_headless(dir, tape, program, options);
}

std::vector<std::string> command_lines(const bh_test::ScratchDir& dir) {
  std::vector<std::string> lines;
  for (const std::string& event : bh_test::log_events(dir.read("log"))) {
    if (event.rfind("command ", 0) == 0) lines.push_back(event.substr(8));
  }
  return lines;
}

void expect_screen(const bh_test::ScratchDir& dir, const std::string& name, const std::string& golden) {
  const std::string base = std::string(MENUS_EXPECTED_DIR) + "/" + golden;
  for (const char* kind : {".txt", ".attr"}) {
    const std::string actual = dir.read(name + kind);
    const std::string expected = read_file(base + kind);
    ASSERT_FALSE(expected.empty()) << "no golden screen " << base << kind;
    if (actual == expected) continue;
    write_file(golden + "-ACTUAL" + kind, actual);
    ADD_FAILURE() << name << kind << " differs from " << base << kind << " (actual screen written to "
                  << golden << "-ACTUAL" << kind << ")\n"
                  << row_differences(actual, expected);
  }
}

}  // namespace menus_test

// SPDX-License-Identifier: MIT
// The README and the manual's pages read against the programs where a program can check it: the
// README opens with its two commands, every script, benchmark and manual page it names exists,
// every key tape word of pc(1) is taken, the launcher's options pc(1) and the README's commands
// name are the ones `pc --help` lists, the cards it names are known, and the viewer's pattern it
// gives finds the disk's pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;

std::string source_text(const std::string& name) {
  std::ifstream in(bh_test::source_dir() + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string readme() {
  return source_text("README.md");
}

// A section of a manual page's source ("## KEY TAPES" of docs/manual/pc.md), up to the next one.
std::string manual_section(const std::string& page, const std::string& title) {
  const std::string text = source_text("docs/manual/" + page);
  const std::size_t at = text.find("\n## " + title + "\n");
  if (at == std::string::npos) return "";
  const std::size_t end = text.find("\n## ", at + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The README's indented code blocks, in order, each as its lines without the indent.
std::vector<std::string> code_blocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::stringstream in(text);
  std::string line, block;
  bool after_blank = true;
  while (std::getline(in, line)) {
    if (line.starts_with("    ") && (after_blank || !block.empty())) {
      block += line.substr(4) + "\n";
    } else if (!block.empty()) {
      blocks.push_back(block);
      block.clear();
    }
    after_blank = line.empty();
  }
  if (!block.empty()) blocks.push_back(block);
  return blocks;
}

// The paragraph that begins with `start`, up to the next blank line.
std::string paragraph(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return "";
  const std::size_t end = text.find("\n\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<std::string> code_words(const std::string& text) {
  std::vector<std::string> out;
  const std::regex code("`([^`]+)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it) {
    std::string word = (*it)[1];
    // A table cell escapes its bars.
    for (std::size_t bar; (bar = word.find("\\|")) != std::string::npos;) word.erase(bar, 1);
    out.push_back(word);
  }
  return out;
}

std::set<std::string> option_names(const std::string& text) {
  std::set<std::string> out;
  const std::regex option("--([a-z][a-z-]*[a-z])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    out.insert((*it)[1]);
  }
  return out;
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, by)) out.push_back(part);
  return out;
}

// Each word of the key tape section as a line of a tape: keys as named, each modifier before a
// key, actions with their choices, snapshots into the folder; quit last. (Options, commands, file
// names and the example's whole tape are no tape words.)
TEST(Readme, EveryKeyTapeWordOfTheManualIsTaken) {
  const std::string words = manual_section("pc.md", "KEY TAPES");
  ASSERT_FALSE(words.empty()) << "no key tape section in pc(1)";
  ScratchDir dir("readme-tape");
  std::string tape;
  int keys = 0;
  for (const std::string& w : code_words(words)) {
    if (w == "#" || w == "quit" || w == "pc" || w.starts_with("-") || w.starts_with("pc ") ||
        w.ends_with(".txt") || (w.find(' ') != std::string::npos && w != "{ ... }")) {
      continue;
    }
    if (w.ends_with("+")) {
      tape += w + "F1\n" + w + "Home\n";
    } else if (w.ends_with(":FILE")) {
      tape += w.substr(0, w.size() - 4) + dir.file(w.substr(0, w.size() - 5) + ".snap") + "\n";
    } else if (w.find('|') != std::string::npos) {
      const std::size_t colon = w.find(':');
      for (const std::string& choice : split(w.substr(colon + 1), '|'))
        tape += w.substr(0, colon + 1) + choice + "\n";
    } else if (w == "{ ... }") {
      tape += "{ a Enter }\n";
    } else {
      tape += w + "\n";
    }
    ++keys;
  }
  ASSERT_GT(keys, 30);
  dir.write("tape", tape + "quit\n");
  // At the DOS prompt every key reaches the machine; quit ends the tape's run.
  const PcRun run =
      bh_test::run_pc({"--display=none", "--clock=virtual", "--keys=" + dir.file("tape")}, dir.path());
  EXPECT_EQ(run.exit_code, 130) << run.err << "\n" << tape;
  EXPECT_EQ(run.err.find("unknown"), std::string::npos) << run.err;
}

TEST(Readme, TheLaunchersOptionsAreThoseItsHelpLists) {
  ScratchDir dir("readme-options");
  const PcRun help = bh_test::run_pc({"--help"}, dir.path());
  ASSERT_EQ(help.exit_code, 0);
  std::set<std::string> listed = option_names(help.out);
  listed.erase("help");
  listed.erase("version");
  const std::string text = manual_section("pc.md", "OPTIONS");
  ASSERT_FALSE(text.empty()) << "no options section in pc(1)";
  std::set<std::string> named = option_names(text);
  named.erase("help");  // pc's own answers
  named.erase("version");
  EXPECT_EQ(named, listed);
  // Every option of a command of pc (or ./run, which passes them on) the README gives is one of them.
  for (const std::string& w : code_words(readme())) {
    if (!w.starts_with("pc ") && !w.starts_with("./run ") && w.find("bin/pc ") == std::string::npos) continue;
    for (const std::string& o : option_names(w)) {
      if (o == "help" || o == "version") continue;
      EXPECT_TRUE(listed.count(o)) << "--" << o << " in `" << w << "`";
    }
  }
}

// A newcomer meets the two commands first: starting the issue, then running every test.
TEST(Readme, OpensWithItsTwoCommands) {
  const std::vector<std::string> blocks = code_blocks(readme());
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], "./run\n");
  EXPECT_EQ(blocks[1], "scripts/test.sh\n");
  EXPECT_LT(readme().find("    ./run\n"), readme().find("\n## ", readme().find("## Two commands")));
}

// Every script, benchmark, manual page and document the README names is there to run or read.
TEST(Readme, EveryScriptBenchmarkAndPageItNamesExists) {
  namespace fs = std::filesystem;
  const std::string text = readme();
  const std::regex script("scripts/([a-z_]+\\.(sh|py))");
  int scripts = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), script); it != std::sregex_iterator(); ++it) {
    const fs::path path = fs::path(bh_test::source_dir()) / (*it)[0].str();
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::owner_exec) << path;
    ++scripts;
  }
  EXPECT_GE(scripts, 4);
  const std::regex bench("`(?:xvfb-run -a )?([a-z_]+_bench)[ `]");
  int benches = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), bench); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(fs::exists(fs::path(bh_test::bin_dir()) / (*it)[1].str())) << (*it)[1];
    ++benches;
  }
  EXPECT_GE(benches, 10);
  const std::regex page("`([a-z-]+)`\\(1\\)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), page); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(fs::exists(fs::path(bh_test::source_dir()) / "docs/manual" / ((*it)[1].str() + ".md")))
        << (*it)[1];
  }
  EXPECT_TRUE(fs::exists(fs::path(bh_test::source_dir()) / "docs/architecture.md"));
}

TEST(Readme, EveryCardItNamesIsKnown) {
  std::string text = paragraph(readme(), "Any card the dialogue offers");
  text = text.substr(0, text.find("), except"));
  std::vector<std::string> cards;
  for (const std::string& w : code_words(text)) {
    if (w != "--adapter") cards.push_back(w);
  }
  ASSERT_EQ(cards.size(), 6u) << text;
  for (const std::string& card : cards) {
    ScratchDir dir("readme-card");
    const PcRun run =
        bh_test::run_pc({"--display=none", "--clock=virtual", "--adapter=" + card, "echo", "on"}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << card << ": " << run.err;
  }
}

TEST(Readme, TheViewersPatternFindsTheIssuesPictures) {
  const std::string text = readme();
  ASSERT_NE(text.find("`pc pixo '*.exe'`"), std::string::npos);
  ScratchDir shown("readme-pattern");
  const PcRun run = bh_test::run_headless(shown, "idle\ntext:" + shown.file("menu.txt") + "\nEsc\n",
                                          {"pixo", "*.exe"}, {"--drive=C:" + bh_test::disk_dir()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string menu = shown.read("menu.txt");
  for (const char* name : {"SGZ36", "SGZ40", "SGZ49"}) EXPECT_NE(menu.find(name), std::string::npos) << menu;
}

}  // namespace

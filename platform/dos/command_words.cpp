// SPDX-License-Identifier: MIT
#include "platform/dos/command_words.h"

namespace pc {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

namespace {

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

// The words of the arguments, switches included ("/W" a word of its own, as in "dir/w").
std::vector<std::string> all_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (is_separator(c) || c == '/') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (c == '/') word.push_back('/');
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

std::vector<std::string> argument_words(std::string_view text) {
  std::vector<std::string> words;
  for (std::string& w : all_words(text)) {
    if (w.front() != '/') words.push_back(std::move(w));
  }
  return words;
}

bool has_switch(std::string_view text, char letter) {
  for (const std::string& w : all_words(text)) {
    if (w.size() >= 2 && w[0] == '/' && (w[1] & ~0x20) == (letter & ~0x20)) return true;
  }
  return false;
}

bool take_redirections(std::string_view line, std::string& rest, Redirections& out) {
  rest.clear();
  bool quoted = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '<' && c != '>')) {
      rest += c;
      ++i;
      continue;
    }
    const bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
    i += append ? 2 : 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string name;
    while (i < line.size() && !is_separator(line[i]) && line[i] != '<' && line[i] != '>' && line[i] != '|') {
      name += line[i++];
    }
    if (name.empty()) return false;
    if (c == '<') {
      out.input = name;
    } else {
      out.output = name;
      out.append = append;
    }
  }
  return true;
}

std::vector<std::string> pipe_stages(std::string_view line) {
  std::vector<std::string> stages(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == '|' && !quoted) {
      stages.emplace_back();
      continue;
    }
    stages.back() += c;
  }
  return stages;
}

CommandName command_name(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  std::size_t end = 0;
  while (end < line.size() && !is_separator(line[end]) && line[end] != '/' && line[end] != '+' &&
         line[end] != '<' && line[end] != '>' && line[end] != '|') {
    ++end;
  }
  CommandName out{upper(line.substr(0, end)), std::string(line.substr(0, end)), line.substr(end)};
  for (const std::string_view builtin :
       {"CD", "CHDIR", "MD", "MKDIR", "RD", "RMDIR", "DIR", "ECHO", "TYPE"}) {
    const std::string& n = out.name;
    if (n.size() > builtin.size() && n.compare(0, builtin.size(), builtin) == 0 &&
        (n[builtin.size()] == '\\' || n[builtin.size()] == '.')) {
      out.rest = line.substr(builtin.size());
      out.name = std::string(builtin);
      out.as_typed = std::string(line.substr(0, builtin.size()));
      break;
    }
  }
  return out;
}

}  // namespace pc

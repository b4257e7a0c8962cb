// SPDX-License-Identifier: MIT
// Taking a command line apart as COMMAND.COM does: the command's name, its words and switches, the
// redirections (<, >, >>) and the stages of a pipe (|).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

std::string upper(std::string_view text);
std::string_view trim(std::string_view text);

// The words of a built-in's arguments; switches (/W, /P) are left out.
std::vector<std::string> argument_words(std::string_view text);

// True when the arguments hold the switch /LETTER (either case).
bool has_switch(std::string_view text, char letter);

// Where a command's standard input and output go; empty for the console.
struct Redirections {
  std::string input, output;
  bool append = false;  // >>
};

// The line without its redirections, which go to `out`. False when a redirection names no file.
bool take_redirections(std::string_view line, std::string& rest, Redirections& out);

// The stages of a pipe, in order ("dir | more": "dir ", " more").
std::vector<std::string> pipe_stages(std::string_view line);

// The command's name: what comes before the first blank, switch, separator or redirection; "cd\",
// "cd..", "dir\pics" and "echo." need no blank.
struct CommandName {
  std::string name;       // upper case
  std::string as_typed;   // as typed
  std::string_view rest;  // what follows it
};
CommandName command_name(std::string_view line);

}  // namespace pc

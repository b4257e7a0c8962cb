// SPDX-License-Identifier: MIT
// The start-up program: credits, the three questions, the start of the issue and the farewell.
#pragma once

#include <string>

namespace boot {

// What the questions found out, read only when the command lines are built.
struct Choices {
  int card_class = 0;  // 1: Hercules, CGA, EGA; 2: MCGA, VGA
  std::string speed;   // "/a" or "/b"
  std::string sound;   // "/0", "/l1", ... "/y2"
};

void show_credits();
void ask_card(Choices& choices);
void ask_speed(Choices& choices);
// True when a sound was chosen (the music starts), false for "no sound".
bool ask_sound(Choices& choices);

// The command line of the music player, which runs `program` while it plays.
std::string music_command_line(const Choices& choices, const std::string& player, const std::string& program);
void start_issue(const Choices& choices);
void start_reader_without_music();
[[noreturn]] void say_farewell();

}  // namespace boot

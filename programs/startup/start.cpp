// SPDX-License-Identifier: MIT
// Starting the issue through the command interpreter, and the farewell after it.
#include "programs/console/console.h"
#include "programs/startup/boot.h"

namespace boot {

using namespace console;

std::string music_command_line(const Choices& choices, const std::string& player,
                               const std::string& program) {
  return player + " " + choices.speed + " " + choices.sound + " /q=" + program + " savage.mod";
}

void start_issue(const Choices& choices) {
  if (choices.card_class == 1) {
    run_command(music_command_line(choices, "sgz33.com", "sgz34.exe"));
    return;
  }
  // MCGA and VGA: the intro first, then the music with the chain program, which shows the intro
  // picture before the reader.
  run_command("SGZ32.exe SGZ30.exe");
  set_text_mode();
  set_colour(0, 0, 0);
  clear_screen();
  run_command(music_command_line(choices, "SGZ33.com", "sgz35.exe"));
}

void start_reader_without_music() {
  clear_screen();
  run_command("sgz34.exe");
}

void say_farewell() {
  set_colour(11, 0);
  clear_screen();
  put_line("      Remélem jól szórakoztál !!!!"_cp437);
  end_program();
}

}  // namespace boot

// SPDX-License-Identifier: MIT
// Screens 2 to 4: graphics card, machine speed and sound output, each answered with one digit.
// The mocking answers and the joke go back to the screen they came from, redrawn from the start.
#include "programs/console/console.h"
#include "programs/startup/boot.h"

namespace boot {
namespace {

using namespace console;

// An answer that leads nowhere: one line (UTF-8 here) on a cleared screen until Space.
void mock(std::string_view text) {
  clear_screen();
  put_line(cp437(text));
  wait_for_space();
}

void draw_card_screen() {
  set_colour(11);
  clear_screen();
  locate(10, 1);
  put_line("Select your gfx card :    1. .....Hercules");
  put_line("                          2. ..........CGA");
  put_line("                          3. ..........EGA");
  put_line("                          4. .........MCGA");
  put_line("                          5. ..........VGA");
  put_line("                          6. ..........XGA");
}

void draw_speed_screen() {
  clear_screen();
  set_colour(11);
  clear_screen();
  locate(10, 1);
  put_line("Select your maschine speed! Press 1. .......10-21 MHz XT/AT (286)");
  put_line("                                  2. .......21-66 MHz AT (386/486)");
  put_line("                                  3. .......66-194 MHz AT (sok86)");
  put_line("                                  4. .......NASA computer");
}

// Speed 4: a threat, a pause, then the directory of C: on a black-on-black screen.
void virus_joke() {
  clear_screen();
  put_line("Nnnna neeee vicceeeelj mááá ! Ezért most kapsz a wincsire egy vírust!"_cp437);
  pause(20000);
  set_colour(0, 0);
  clear_screen();
  run_command("dir c:");
  set_colour(11);
  clear_screen();
  put_line(" PRESS SPACE!");
  wait_for_space();
}

void draw_sound_screen() {
  clear_screen();
  locate(10, 1);
  put_line("Select sound output! Press 1. ........Normal PC Speaker/Beeper/Picsogó"_cp437);
  put_line("                           2. ........COVOX on LPT1");
  put_line("                           3. ........COVOX on LPT2");
  put_line("                           4. ........COVOX on LPT3");
  put_line("                           5. ........COVOX on LPT1 & LPT2 (sztereó)"_cp437);
  put_line("                           6. ........COVOX on LPT1 & LPT2 (monó)"_cp437);
  put_line("                           7. ........DISNEY on LPT1");
  put_line("                           8. ........DISNEY on LPT2");
  put_line("                           9. ........COVOX on LPT651");
  put_line("                           0. ........No sound, Please !!");
  put_line();
  put_line("  Figyelem! Ha XT-d, vagy lassú AT-d van, ne válassz Internál-t, mert"_cp437);
  put_line("  a minöség (a gép lassúsága miatt) kibírhatatlanul rossz lesz!!"_cp437);
}

}  // namespace

void ask_card(Choices& choices) {
  for (;;) {
    draw_card_screen();
    for (;;) {
      const std::string key = poll_key();
      if (key == "1" || key == "2" || key == "3") {
        choices.card_class = 1;
        return;
      }
      if (key == "4" || key == "5") {
        choices.card_class = 2;
        return;
      }
      if (key == "6") break;
    }
    mock("A kártya nincs detektálva! (Vagy nem létezik!?)");
  }
}

void ask_speed(Choices& choices) {
  for (;;) {
    draw_speed_screen();
    for (;;) {
      const std::string key = poll_key();
      if (key == "1" || key == "2") {
        choices.speed = key == "1" ? "/a" : "/b";
        return;
      }
      if (key == "3") {
        mock("De hülye vagy édes fiam!");
        break;
      }
      if (key == "4") {
        virus_joke();
        break;
      }
    }
  }
}

bool ask_sound(Choices& choices) {
  // Keys "1" to "8" and their sound options.
  static constexpr const char* kSoundOptions[] = {"/0", "/l1", "/l2", "/l3", "/ls", "/lm", "/y1", "/y2"};
  for (;;) {
    draw_sound_screen();
    for (;;) {
      const std::string key = poll_key();
      if (key.size() != 1) continue;
      if (key[0] >= '1' && key[0] <= '8') {
        choices.sound = kSoundOptions[key[0] - '1'];
        return true;
      }
      if (key == "0") return false;
      if (key == "9") {
        mock("Azér ne nézzél már madárnak, jól van !!! Nem vagy te egy kicsit mohó ??");
        break;
      }
    }
  }
}

}  // namespace boot

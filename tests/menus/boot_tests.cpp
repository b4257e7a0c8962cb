// SPDX-License-Identifier: MIT
// The start-up program as a reader meets it: every screen, every key, the command lines it starts
// the issue with, and the farewell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/menus/menu_run.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using menus_test::command_lines;
using menus_test::expect_screen;
using menus_test::run_with_tape;

// A snapshot pair under one name.
std::string snap(const std::string& name) {
  return "text:" + name + ".txt attr:" + name + ".attr";
}

TEST(Boot, EveryScreenEveryKey) {
  ScratchDir dir("boot-walk");
  // Alt+N, Alt+M and Alt+B give the scan codes 31h, 32h and 30h: the characters "1", "2" and "0"
  // behind a code 0. Extended keys match no answer.
  const std::string tape =
      snap("credits") + " x 1 Enter Esc Up F1 " + snap("credits_keys") + " Space\n" +  //
      snap("card") + " 0 7 9 a H Up Alt+N Enter Space " + snap("card_keys") + "\n" + "6 " + snap("no_card") +
      " x 1 Enter " + snap("no_card_keys") + " Space " + snap("card_again") + "\n" + "4 " + snap("speed") +
      " 0 5 x Space Alt+M " + snap("speed_keys") + "\n" + "3 " + snap("slow") + " 1 2 Enter " +
      snap("slow_keys") + " Space " + snap("speed_again") + "\n" + "4 " + snap("threat") + " " +
      snap("press") + " 1 x " + snap("press_keys") + " Space " + snap("speed_after_joke") + "\n" + "2 " +
      snap("sound") + " a Space Enter Up Alt+B " + snap("sound_keys") + "\n" + "9 " + snap("greedy") +
      " 5 0 Enter " + snap("greedy_keys") + " Space " + snap("sound_again") + "\n" + "3\n";
  const PcRun run = run_with_tape(dir, tape, {"boot"});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const std::pair<const char*, const char*> screens[] = {
      {"credits", "boot_credits"},
      {"credits_keys", "boot_credits"},
      {"card", "boot_card"},
      {"card_keys", "boot_card"},
      {"no_card", "boot_no_card"},
      {"no_card_keys", "boot_no_card"},
      {"card_again", "boot_card"},
      {"speed", "boot_speed"},
      {"speed_keys", "boot_speed"},
      {"slow", "boot_slow"},
      {"slow_keys", "boot_slow"},
      {"speed_again", "boot_speed"},
      {"threat", "boot_threat"},
      {"press", "boot_press_space"},
      {"press_keys", "boot_press_space"},
      {"speed_after_joke", "boot_speed"},
      {"sound", "boot_sound"},
      {"sound_keys", "boot_sound"},
      {"greedy", "boot_greedy"},
      {"greedy_keys", "boot_greedy"},
      {"sound_again", "boot_sound"},
      {"end", "boot_farewell"},
  };
  for (const auto& [name, golden] : screens) expect_screen(dir, name, golden);

  // The joke listed drive C:; the speed chosen after it (4 then 2: "/b") and sound 3 ("/l2") on VGA
  // (card 4) start the intro and then the music with the chain program.
  EXPECT_EQ(command_lines(dir), (std::vector<std::string>{"dir c:", "SGZ32.exe SGZ30.exe",
                                                          "SGZ33.com /b /l2 /q=sgz35.exe savage.mod"}));
  EXPECT_NE(run.out.find("Directory of C:\\"), std::string::npos) << run.out;
}

// One start of the issue: the card, speed and sound keys.
struct StartCase {
  char card, speed, sound;
};

std::string expected_speed(char speed) {
  return speed == '1' ? "/a" : "/b";
}

std::string expected_sound(char sound) {
  static const char* const kOptions[] = {"/0", "/l1", "/l2", "/l3", "/ls", "/lm", "/y1", "/y2"};
  return kOptions[sound - '1'];
}

class BootStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(BootStart, CommandLinesThenFarewell) {
  const StartCase c = GetParam();
  ScratchDir dir("boot-start");
  const PcRun run =
      run_with_tape(dir, std::string("Space ") + c.card + " " + c.speed + " " + c.sound + "\n", {"boot"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string options = expected_speed(c.speed) + " " + expected_sound(c.sound);
  const std::vector<std::string> expected =
      c.card <= '3' ? std::vector<std::string>{"sgz33.com " + options + " /q=sgz34.exe savage.mod"}
                    : std::vector<std::string>{"SGZ32.exe SGZ30.exe",
                                               "SGZ33.com " + options + " /q=sgz35.exe savage.mod"};
  EXPECT_EQ(command_lines(dir), expected);
  // None of the started programs is on this disk: the interpreter says so and boot says goodbye.
  expect_screen(dir, "end", "boot_farewell");
}

std::vector<StartCase> every_start() {
  std::vector<StartCase> cases;
  for (char card = '1'; card <= '5'; ++card) {
    for (char speed : {'1', '2'}) {
      for (char sound = '1'; sound <= '8'; ++sound) cases.push_back({card, speed, sound});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(CardSpeedSound, BootStart, ::testing::ValuesIn(every_start()),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string("card") + info.param.card + "_speed" + info.param.speed +
                                  "_sound" + info.param.sound;
                         });

TEST(Boot, NoSoundStartsTheReaderAloneWhateverTheCard) {
  for (char card = '1'; card <= '5'; ++card) {
    ScratchDir dir("boot-no-sound");
    const PcRun run = run_with_tape(dir, std::string("Space ") + card + " 2 0\n", {"boot"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(command_lines(dir), std::vector<std::string>{"sgz34.exe"}) << "card " << card;
    expect_screen(dir, "end", "boot_farewell");
  }
}

// A four-channel module of one silent pattern and one short sample: a module the player loads.
std::string tiny_module() {
  std::string module(20, '\0');
  module.replace(0, 6, "savage");
  for (int i = 0; i < 31; ++i) {
    std::string sample(30, '\0');
    if (i == 0) {
      sample[23] = 16;  // 16 words
      sample[25] = 64;  // full volume
      sample[29] = 1;   // no loop
    }
    module += sample;
  }
  module += '\x01';  // song length
  module += '\x7F';
  module += std::string(128, '\0');
  module += "M.K.";
  module += std::string(1024, '\0');  // pattern 0
  module += std::string(32, '\0');    // the sample
  return module;
}

TEST(Boot, ChainThroughTheMusicPlayerAndTheChainProgram) {
  struct Case {
    char card;
    std::string module;  // empty: no module on the disk
    std::string report;  // what the player says of it
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {'2',
       "not a module at all",
       "savage.mod is not a module it knows",
       {"sgz33.com /a /l1 /q=sgz34.exe savage.mod", "sgz34.exe"}},
      {'3', "", "savage.mod is not on the disk", {"sgz33.com /a /l1 /q=sgz34.exe savage.mod", "sgz34.exe"}},
      {'5',
       tiny_module(),
       "savage.mod: \"savage\", 4 channels",
       {"SGZ32.exe SGZ30.exe", "SGZ33.com /a /l1 /q=sgz35.exe savage.mod", "sgz35.exe", "sgz31 sgz36.exe",
        "sgz34.exe"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir("boot-chain");
    dir.link_program("sgz33.com", "sgz33");
    dir.link_program("sgz35.exe", "sgz35");
    // The player never fails because of its module: broken, missing or fine.
    if (!c.module.empty()) dir.write("savage.mod", c.module);
    const PcRun run = run_with_tape(dir, std::string("Space ") + c.card + " 1 2\n", {"boot"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(command_lines(dir), c.commands) << "card " << c.card;
    EXPECT_NE(run.out.find("sgz33 stand-in, silent: " + c.report), std::string::npos) << run.out;
    // Light cyan again also after the intro path, which had set black on black.
    expect_screen(dir, "end", "boot_farewell");
  }
}

}  // namespace

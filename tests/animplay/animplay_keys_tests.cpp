// SPDX-License-Identifier: MIT
// The player's keys and mouse buttons, the display time, and the options and scripts that build
// its play list, as a person uses them through the key tape.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/animplay/player_run.h"

namespace {

using animplay_e2e::Fills;
using animplay_e2e::Shown;
using bh_test::PcRun;
using bh_test::ScratchDir;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Three animations of 20 frames at 10 a second: a shows 10..29, b 40..59, c 70..89.
void write_three(const ScratchDir& dir, const std::string& folder = "") {
  if (!folder.empty()) std::filesystem::create_directories(dir.file(folder));
  const char* names[3] = {"a.anm", "b.anm", "c.anm"};
  for (int i = 0; i < 3; ++i) {
    Fills f;
    f.first = static_cast<uint8_t>(10 + 30 * i);
    f.frames = 20;
    f.options.frames_per_second = 10;
    const lpf::Bytes file = animplay_e2e::fills_file(f);
    dir.write((folder.empty() ? "" : folder + "/") + names[i], std::string(file.begin(), file.end()));
  }
}

int item_of(int fill) {
  return fill < 10 ? -1 : fill < 40 ? 0 : fill < 70 ? 1 : 2;
}

// The items in the order they were shown ("abca").
std::string items_shown(const std::vector<Shown>& shown) {
  std::string order;
  for (const Shown& s : shown) {
    const int item = item_of(animplay_e2e::fill_of(s.pixels));
    if (item >= 0 && (order.empty() || order.back() != 'a' + item)) order += static_cast<char>('a' + item);
  }
  return order;
}

const std::vector<std::string> kThree = {"-t", "60", "a.anm", "-t", "60", "b.anm", "-t", "60", "c.anm"};

struct KeyCase {
  const char* name;
  std::string tape;
  std::string items;
};

class MovingKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MovingKeys, MoveThroughTheList) {
  const KeyCase& c = GetParam();
  ScratchDir dir(std::string("animplay-keys-") + c.name);
  write_three(dir);
  const PcRun run = animplay_e2e::play(dir, c.tape + " wait:1s Esc", kThree);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), c.items);
  // Esc ends with the closing text, back in text mode.
  EXPECT_TRUE(contains(run.err, "Byte Herald animation player")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Animplay, MovingKeys,
    ::testing::Values(KeyCase{"right", "wait:1s Right", "ab"},
                      KeyCase{"down_wraps", "wait:1s Down wait:1s Down wait:1s Down", "abca"},
                      KeyCase{"enter_and_letters", "wait:1s Enter wait:1s x", "abc"},
                      KeyCase{"left_wraps", "wait:1s Left", "ac"},
                      KeyCase{"up", "wait:1s Right wait:1s Up", "aba"},
                      KeyCase{"ctrl_home", "wait:1s Right wait:1s Right wait:1s Ctrl+Home", "abca"},
                      KeyCase{"left_button_wraps", "wait:1s mouse:left", "ac"},
                      KeyCase{"right_button", "wait:1s mouse:right", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimplayKeys, HomeStartsTheItemAgain) {
  ScratchDir dir("animplay-home");
  write_three(dir);
  const PcRun run = animplay_e2e::play(dir, "wait:1s Home wait:1s Esc", kThree);
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<int> seq =
      animplay_e2e::fill_sequence(animplay_e2e::shown_pictures(dir.read("log")), 10, 29);
  // From the middle of the loop back to its first frame, before it reached its last.
  bool restarted = false;
  for (std::size_t i = 1; i < seq.size(); ++i)
    restarted = restarted || (seq[i] == 10 && seq[i - 1] > 10 && seq[i - 1] < 29);
  EXPECT_TRUE(restarted);
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), "a");
}

// Space stops frames (and colour cycling); a second Space goes on, with the palette black while the
// next frame is drawn when the item has the black-first flag.
TEST(AnimplayKeys, SpacePausesAndResumes) {
  for (const bool plain : {false, true}) {
    ScratchDir dir(std::string("animplay-space-") + (plain ? "plain" : "black"));
    write_three(dir);
    std::vector<std::string> args = {"-t", "60", "a.anm"};
    if (plain) args.insert(args.begin(), "-n");
    const PcRun run = animplay_e2e::play(dir, "wait:1s Space wait:3s Space wait:1s Esc", args);
    EXPECT_EQ(run.exit_code, 0);
    const std::vector<Shown> shown = animplay_e2e::shown_pictures(dir.read("log"));
    // The longest stretch without a new picture is the pause.
    std::size_t resumed = 0;
    uint64_t longest = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
      if (animplay_e2e::fill_of(shown[i].pixels) < 10) continue;
      if (shown[i].ms - shown[i - 1].ms > longest) {
        longest = shown[i].ms - shown[i - 1].ms;
        resumed = i;
      }
    }
    EXPECT_GE(longest, 2900u);
    const bool black_after_pause =
        std::any_of(shown.begin() + static_cast<long>(resumed) - 1, shown.end(),
                    [](const Shown& s) { return s.dac == animplay_e2e::black_dac_hash(); });
    EXPECT_EQ(black_after_pause, !plain);
  }
}

TEST(AnimplayKeys, ADisplayTimeOfFiveSecondsEndsTheItemAfter90Ticks) {
  ScratchDir dir("animplay-time");
  write_three(dir);
  const PcRun run = animplay_e2e::play(dir, "wait:7s Esc", {"-t", "5", "a.anm", "-t", "60", "b.anm"});
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<Shown> shown = animplay_e2e::shown_pictures(dir.read("log"));
  uint64_t first_a = 0, first_b = 0;
  for (const Shown& s : shown) {
    const int item = item_of(animplay_e2e::fill_of(s.pixels));
    if (item == 0 && first_a == 0) first_a = s.ms;
    if (item == 1 && first_b == 0) first_b = s.ms;
  }
  ASSERT_GT(first_a, 0u);
  ASSERT_GT(first_b, first_a);
  // 90 ticks of the BIOS clock are 4.94 s; the first frame of each item comes a little after its start.
  EXPECT_NEAR(static_cast<double>(first_b - first_a), 4943.0, 120.0);
}

// ---- Options.

TEST(AnimplayOptions, WithoutArgumentsTheUsageIsWritten) {
  ScratchDir dir("animplay-usage");
  const PcRun run = animplay_e2e::play(dir, "", {});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(contains(run.err, "   -passes [count]   \t (-p)   play the list count")) << run.err;
  EXPECT_TRUE(contains(run.err, "   -wait           \t (-w)   wait for a key")) << run.err;
  EXPECT_TRUE(contains(run.err, "   -preload           \t (-pre) load")) << run.err;
  EXPECT_TRUE(contains(run.err, "usage: animplay"));
  // On the screen the tabs are expanded as DOS does: the short names and the help texts each
  // start in one column.
  // The usage fits the screen: every line within 80 columns, so no word is broken, and the
  // whole of it on the 25 rows, so the heading has not scrolled away.
  const std::vector<std::string> screen = bh_test::lines_of(dir.read("end.txt"));
  int option_lines = 0;
  for (const std::string& line : screen) {
    EXPECT_LT(line.find_last_not_of(' ') + 1, 80u) << line;
    if (line.rfind("   -", 0) != 0) continue;
    ++option_lines;
    EXPECT_EQ(line.find(" (-"), 24u) << line;
    EXPECT_EQ(line.find_first_not_of(' ', line.find(')') + 1), 32u) << line;
  }
  EXPECT_EQ(option_lines, 10);
  for (const char* whole :
       {"Byte Herald animation player: LPF animations, IFF and PCX pictures",
        "usage: animplay [options] file ... [@script] ...",
        "Keys: Esc ends, Space pauses, Home starts the file again, Up or Left goes back,"}) {
    EXPECT_NE(std::find_if(screen.begin(), screen.end(),
                           [&](const std::string& line) { return line.rfind(whole, 0) == 0; }),
              screen.end())
        << whole;
  }
}

struct OptionError {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

class OptionErrors : public ::testing::TestWithParam<OptionError> {};

TEST_P(OptionErrors, EndTheProgramWithTheirMessage) {
  ScratchDir dir(std::string("animplay-option-") + GetParam().name);
  write_three(dir);
  const PcRun run = animplay_e2e::play(dir, "wait:2s Esc", GetParam().args);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(contains(run.err + run.out, GetParam().message)) << run.out << run.err;
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), "");
}

INSTANTIATE_TEST_SUITE_P(
    Animplay, OptionErrors,
    ::testing::Values(
        OptionError{"rate_without_number", {"-r", "a.anm"}, "*** A number must follow -r\r\n"},
        OptionError{"time_without_number", {"-TIME"}, "*** A number must follow -TIME\r\n"},
        OptionError{"pictime_without_number", {"pt", "a.anm"}, "*** A number must follow pt\r\n"},
        OptionError{
            "defrate_without_number", {"-dr", "-t", "5", "a.anm"}, "*** A number must follow -dr\r\n"},
        OptionError{"loops_last", {"a.anm", "-l"}, "*** A file name must follow -l\r\n"},
        OptionError{"no_files", {"-p", "2"}, "*** No files to play"},
        OptionError{"animbrush", {"x.abm"}, "Player doesn't support Animbrush format.\r\n"},
        OptionError{"no_such_drive", {"q:a.anm"}, "invalid path: q:a.anm\r\n"},
        OptionError{"no_such_folder", {"nowhere\\a.anm"}, "invalid path: nowhere\\a.anm\r\n"},
        OptionError{"no_script", {"@none.scr"}, "Can't open script file none.scr\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlayCase {
  const char* name;
  std::vector<std::string> args;
  std::string tape;
  std::string items;
};

class PlayLists : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayLists, PlayTheirItems) {
  const PlayCase& c = GetParam();
  ScratchDir dir(std::string("animplay-list-") + c.name);
  write_three(dir);
  write_three(dir, "anims");
  std::filesystem::copy_file(dir.file("b.anm"), dir.file("q.xyz"));
  const PcRun run = animplay_e2e::play(dir, c.tape, c.args);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), c.items) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Animplay, PlayLists,
    ::testing::Values(
        // Each plays once (two seconds) and the list ends by itself.
        PlayCase{"once_each", {"a.anm", "b", "C.ANM"}, "", "abc"},
        PlayCase{"loops_two", {"-l", "2", "a.anm", "b.anm"}, "", "ab"},
        PlayCase{"passes_two", {"-p", "2", "a.anm", "b.anm"}, "", "abab"},
        PlayCase{"passes_without_end", {"-p", "a.anm", "b.anm"}, "wait:9s Esc", "ababa"},
        PlayCase{"preload_and_nocycle", {"-pre", "a.anm", "-nc", "-preload", "b.anm"}, "", "ab"},
        PlayCase{"other_extension", {"a.anm", "-t", "1", "q.xyz"}, "", "ab"},
        PlayCase{"drive_and_both_separators", {"c:/anims\\b.anm", "c:anims/c.anm", "\\a.anm"}, "", "bca"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the wait option before the first file and two passes, a key is waited for before the first
// item and after the last item of each pass.
TEST(AnimplayOptions, WaitBeforeTheListAndAfterEachPass) {
  ScratchDir dir("animplay-wait");
  write_three(dir);
  const PcRun run =
      animplay_e2e::play(dir, "wait:1s Space wait:3s Space wait:3s Space", {"-w", "-p", "2", "a.anm"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<uint64_t> starts;  // when the first frame showed
  uint64_t last = 0;
  for (const Shown& s : animplay_e2e::shown_pictures(dir.read("log"))) {
    if (animplay_e2e::fill_of(s.pixels) == 10 && s.pixels != last) starts.push_back(s.ms);
    last = s.pixels;
  }
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_GE(starts[0], 1000u);
  EXPECT_GE(starts[1], 4000u);
  EXPECT_TRUE(contains(dir.read("log"), "key Space"));
}

// Started from the Linux shell on host files with long names: each becomes a DOS name on a drive
// mapped to its folder, and plays.
TEST(AnimplayOptions, HostFilesWithLongNamesPlay) {
  ScratchDir dir("animplay-host-names");
  ScratchDir elsewhere("animplay-host-elsewhere");  // outside drive C:
  write_three(dir, "Some Folder");
  write_three(elsewhere);
  std::filesystem::rename(dir.file("Some Folder/a.anm"), dir.file("Some Folder/The First Animation.anm"));
  std::filesystem::rename(elsewhere.file("b.anm"), elsewhere.file("second-one.lpf"));
  const PcRun run = animplay_e2e::play(
      dir, "",
      {dir.file("Some Folder/The First Animation.anm"), "-l", "2", elsewhere.file("second-one.lpf")});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), "ab") << run.out;
  const std::string log = dir.read("log");
  EXPECT_TRUE(contains(log, "start animplay C:\\SOMEFO~1\\THEFIR~1.ANM -l 2 D:\\SECOND~1.LPF"))
      << log.substr(0, 400);
  EXPECT_TRUE(contains(log, "drive D: " + elsewhere.path())) << log.substr(0, 400);
}

// A 320x200 PCX picture of one colour (5), version 5 with its 256-colour palette.
std::string one_colour_pcx() {
  std::string pcx(128, '\0');
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
  pcx[8] = static_cast<char>(319 & 0xFF), pcx[9] = 319 >> 8, pcx[10] = static_cast<char>(199), pcx[11] = 0;
  pcx[65] = 1, pcx[66] = static_cast<char>(320 & 0xFF), pcx[67] = 320 >> 8;
  for (int row = 0; row < 200; ++row) {
    for (int i = 0; i < 5; ++i) pcx += "\xFF\x05";
    pcx += "\xC5\x05";
  }
  pcx += '\x0C';
  for (int i = 0; i < 256; ++i) pcx += std::string{static_cast<char>(i), static_cast<char>(255 - i), 64};
  return pcx;
}

uint64_t first_shown(const std::vector<Shown>& shown, const std::function<bool(int)>& which) {
  for (const Shown& s : shown) {
    if (which(animplay_e2e::fill_of(s.pixels))) return s.ms;
  }
  return 0;
}

// The default display time of pictures: the picture stays that long, then the next item comes
// (its first frame a moment after its start).
TEST(AnimplayOptions, PictimeIsTheDisplayTimeOfPictures) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
  };
  const Case cases[] = {
      {{"-pt", "2", "pic.pcx", "-t", "60", "b.anm"}, ""},
      {{"pic.pcx", "-t", "60", "b.anm"}, ""},        // 1 s by default
      {{"@s.scr"}, "-pt 0 pic.pcx\n-t 60 b.anm\n"},  // at least 1 s in a script
  };
  std::vector<double> shown_for;
  for (const Case& c : cases) {
    ScratchDir dir("animplay-pictime");
    write_three(dir);
    dir.write("pic.pcx", one_colour_pcx());
    if (!c.script.empty()) dir.write("s.scr", c.script);
    const PcRun run = animplay_e2e::play(dir, "wait:5s Esc", c.args);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::vector<Shown> shown = animplay_e2e::shown_pictures(dir.read("log"));
    const uint64_t picture = first_shown(shown, [](int v) { return v == 5; });
    const uint64_t b = first_shown(shown, [](int v) { return item_of(v) == 1; });
    ASSERT_GT(picture, 0u) << run.out;
    ASSERT_GT(b, picture);
    shown_for.push_back(static_cast<double>(b - picture));
  }
  const double tick_ms = 65536 * 1000.0 / 1193182;
  EXPECT_NEAR(shown_for[0] - shown_for[1], 18 * tick_ms, 30.0);
  EXPECT_NEAR(shown_for[2], shown_for[1], 30.0);
  EXPECT_GE(shown_for[1], 18 * tick_ms - 30);
  EXPECT_LE(shown_for[1], 18 * tick_ms + 300);
}

// A disk error while the head is read: the critical-error handler lets the read fail, and the
// player says so.
TEST(AnimplayOptions, ADiskErrorIsReported) {
  ScratchDir dir("animplay-disk-error");
  write_three(dir);
  const PcRun run = animplay_e2e::play(dir, "", {"a.anm"}, {"--fail-disk=read:A.ANM"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(contains(run.out, "Disk error while reading file \"c:\\a.anm\"\r\n")) << run.out;
}

// ---- Scripts.

TEST(AnimplayScripts, ReadOptionsAndFilesAndNestedScripts) {
  ScratchDir dir("animplay-script");
  write_three(dir);
  dir.write("list.scr", "; the issue's animations\r\n-t 60 a.anm   ; first\r\n@more.scr\r\n-l 1 c.anm\r\n");
  dir.write("more.scr", "-t 60\tb.anm\n");
  const PcRun run = animplay_e2e::play(dir, "wait:1s Right wait:1s Right wait:3s", {"@list.scr"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), "abc");
}

TEST(AnimplayScripts, ErrorsShowTheLineWithACaretAndEndTheProgram) {
  ScratchDir dir("animplay-script-errors");
  write_three(dir);
  dir.write("bad.scr",
            "-t 60 a.anm\r\n"
            "  12\r\n"
            "-r\r\n"
            "a.anm -rate x b.anm\r\n"
            "-n\r\n"
            "b.anm " +
                std::string(81, 'z') + "\r\n");
  const PcRun run = animplay_e2e::play(dir, "wait:2s Esc", {"@bad.scr"});
  EXPECT_EQ(run.exit_code, 0);
  const std::string expected =
      "*** bad.scr(2): Number not expected: 12\r\n  12\r\n  ^\r\n"
      "*** bad.scr(3): A number must follow -r\r\n-r\r\n^\r\n"
      "*** bad.scr(4): A number must follow -rate\r\na.anm -rate x b.anm\r\n      ^\r\n"
      "*** bad.scr(5): A file name must follow on the line of -n\r\n-n\r\n^\r\n"
      "*** bad.scr(6): Word too long: " +
      std::string(80, 'z') + "\r\nb.anm " + std::string(81, 'z') + "\r\n      ^\r\n";
  EXPECT_TRUE(contains(run.err, expected)) << run.err;
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), "");
}

TEST(AnimplayScripts, TheSixthErrorEndsTheProgram) {
  ScratchDir dir("animplay-script-six");
  write_three(dir);
  dir.write("bad.scr", "1\n2\n3\n4\n5\n6\n7\n8\na.anm\n");
  const PcRun run = animplay_e2e::play(dir, "wait:2s Esc", {"@bad.scr"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(contains(run.err, "*** bad.scr(6): Number not expected: 6\r\n"));
  EXPECT_FALSE(contains(run.err, "bad.scr(7)"));
  EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), "");
}

TEST(AnimplayScripts, AFileOptionAppliesToTheFileOnItsLineOnly) {
  ScratchDir dir("animplay-script-scope");
  write_three(dir);
  dir.write("s.scr", "-l 2 a.anm\nb.anm\n");
  const PcRun run = animplay_e2e::play(dir, "", {"@s.scr"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // a twice (4 s), then b once (2 s).
  const std::vector<Shown> shown = animplay_e2e::shown_pictures(dir.read("log"));
  uint64_t first_a = 0, first_b = 0, last_b = 0;
  for (const Shown& s : shown) {
    const int item = item_of(animplay_e2e::fill_of(s.pixels));
    if (item == 0 && first_a == 0) first_a = s.ms;
    if (item == 1 && first_b == 0) first_b = s.ms;
    if (item == 1) last_b = s.ms;
  }
  EXPECT_NEAR(static_cast<double>(first_b - first_a), 4000.0, 200.0);
  EXPECT_NEAR(static_cast<double>(last_b - first_b), 1900.0, 200.0);
}

TEST(AnimplayScripts, AReadErrorIsReportedAtTheFirstPieceAndAtALaterOne) {
  ScratchDir dir("animplay-script-read-error");
  write_three(dir);
  // The files fill the first 512-byte piece; the second read fails.
  std::string script;
  while (script.size() < 600) script += "a.anm ; the first animation again and again\r\n";
  dir.write("s.scr", script + "b.anm\r\n");
  for (const char* rule : {"read:S.SCR", "read:2"}) {
    SCOPED_TRACE(rule);
    const PcRun run =
        animplay_e2e::play(dir, "wait:2s Esc", {"@s.scr"}, {std::string("--fail-disk=") + rule});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.out, "Disk error while reading file \"s.scr\"\r\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "No files to play")) << run.out;
    EXPECT_EQ(items_shown(animplay_e2e::shown_pictures(dir.read("log"))), "");
  }
}

TEST(AnimplayScripts, AnErrorFarIntoTheScriptShowsItsWholeLine) {
  ScratchDir dir("animplay-script-far-error");
  write_three(dir);
  std::string comments;
  for (int i = 0; i < 40; ++i) comments += "; a comment line of the script\r\n";
  // A line that crosses from one 512-byte piece into the next, with the wrong word at its end.
  const std::string long_line = "a.anm" + std::string(700, ' ') + "12";
  dir.write("s.scr", comments + long_line + "\r\n-r\r\n");
  const PcRun run = animplay_e2e::play(dir, "wait:2s Esc", {"@s.scr"});
  EXPECT_EQ(run.exit_code, 0);
  const std::string expected = "*** s.scr(41): Number not expected: 12\r\n" + long_line + "\r\n" +
                               std::string(99, ' ') +
                               "^\r\n*** s.scr(42): A number must follow -r\r\n-r\r\n^\r\n";
  EXPECT_TRUE(contains(run.err, expected)) << run.err;
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/frontend/tty_colour.h"
#include "host/frontend/tty_compose.h"
#include "host/frontend/tty_keys.h"
#include "host/frontend/tty_screen.h"
#include "host/frontend/tty_terminal.h"
#include "platform/devices/bios_data.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/video/renderer.h"
#include "platform/video/video_state.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_pc.h"
#include "tests/support/wait_for.h"

namespace pc {
namespace {

TEST(TtyColour, DepthFollowsColorterm) {
  EXPECT_EQ(tty_colour_depth("truecolor"), TtyColourDepth::truecolor);
  EXPECT_EQ(tty_colour_depth("24bit"), TtyColourDepth::truecolor);
  EXPECT_EQ(tty_colour_depth(nullptr), TtyColourDepth::palette256);
  EXPECT_EQ(tty_colour_depth(""), TtyColourDepth::palette256);
  EXPECT_EQ(tty_colour_depth("yes"), TtyColourDepth::palette256);
}

TEST(TtyColour, NearestOf256ForThePcColours) {
  const struct {
    uint32_t rgb;
    int index;
  } cases[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0x0000AA, 19},  {0xAA0000, 124}, {0x00AA00, 34},
      {0xAA5500, 130}, {0x555555, 240}, {0xAAAAAA, 248}, {0xFF5555, 203}, {0xFFFF55, 227},
      {0x5555FF, 63},  {0x080808, 232}, {0xEEEEEE, 255}, {0xFF0000, 196},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_xterm_colour(c.rgb), c.index) << std::hex << c.rgb;
}

TEST(TtyColour, SgrInBothDepths) {
  std::string out;
  append_colour_sgr(out, TtyColourDepth::truecolor, 0xFFFF55, 0x0000AA);
  EXPECT_EQ(out, "\x1b[38;2;255;255;85;48;2;0;0;170m");
  out.clear();
  append_colour_sgr(out, TtyColourDepth::palette256, 0xFFFF55, 0x0000AA);
  EXPECT_EQ(out, "\x1b[38;5;227;48;5;19m");
}

TtyFrame blank_frame(int columns, int rows) {
  TtyFrame frame;
  frame.reset(columns, rows);
  for (auto& cell : frame.cells) cell = {U' ', 0xAAAAAA, 0x000000};
  return frame;
}

TEST(TtyPainter, FirstPaintClearsAndDrawsEveryCell) {
  TtyPainter painter(TtyColourDepth::truecolor);
  TtyFrame frame = blank_frame(4, 2);
  frame.at(0, 0).ch = U'\u263A';
  frame.at(3, 1).ch = U'Z';
  std::string out;
  painter.paint(frame, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\xE2\x98\xBA"), std::string::npos);  // U+263A as UTF-8
  EXPECT_NE(out.find('Z'), std::string::npos);
  // One colour for all the cells: set once.
  EXPECT_EQ(out.find("38;2;"), out.rfind("38;2;"));
  // The same frame again costs nothing.
  out.clear();
  painter.paint(frame, out);
  EXPECT_EQ(out, "");
}

TEST(TtyPainter, ChangedCellsOnlyWithOneMoveForARun) {
  TtyPainter painter(TtyColourDepth::truecolor);
  TtyFrame frame = blank_frame(10, 4);
  std::string out;
  painter.paint(frame, out);
  frame.at(5, 2) = {U'X', 0xFF0000, 0x0000AA};
  frame.at(6, 2) = {U'Y', 0xFF0000, 0x0000AA};
  out.clear();
  painter.paint(frame, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[3;6H\x1b[38;2;255;0;0;48;2;0;0;170mXY");
  // Back to blank: the pen is known, so only the colour change and the cells are sent.
  frame.at(5, 2) = {U' ', 0xAAAAAA, 0x000000};
  out.clear();
  painter.paint(frame, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[3;6H\x1b[38;2;170;170;170;48;2;0;0;0m ");
}

TEST(TtyPainter, CursorShownMovedAndHidden) {
  TtyPainter painter(TtyColourDepth::palette256);
  TtyFrame frame = blank_frame(10, 4);
  frame.cursor_visible = true;
  frame.cursor_col = 2;
  frame.cursor_row = 1;
  std::string out;
  painter.paint(frame, out);
  EXPECT_NE(out.find("\x1b[3 q\x1b[2;3H\x1b[?25h"), std::string::npos);
  frame.cursor_col = 7;
  out.clear();
  painter.paint(frame, out);
  EXPECT_EQ(out, "\x1b[2;8H\x1b[?25h");
  frame.cursor_visible = false;
  out.clear();
  painter.paint(frame, out);
  EXPECT_EQ(out, "\x1b[?25l");
  // A new shape set while hidden is sent when the cursor shows again (still in its place).
  frame.cursor_shape = TtyCursorShape::block;
  out.clear();
  painter.paint(frame, out);
  EXPECT_EQ(out, "");
  frame.cursor_visible = true;
  painter.paint(frame, out);
  EXPECT_EQ(out, "\x1b[1 q\x1b[?25h");
}

TEST(TtyPainter, InvalidateOrResizeRedrawsEverything) {
  TtyPainter painter(TtyColourDepth::truecolor);
  TtyFrame frame = blank_frame(3, 1);
  std::string out;
  painter.paint(frame, out);
  painter.invalidate();
  out.clear();
  painter.paint(frame, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  frame = blank_frame(4, 1);
  out.clear();
  painter.paint(frame, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

TEST(TtyTerminal, RestoreSequenceEndsEscapesAndLeavesTheCursorBelow) {
  const std::string s = tty_restore_sequence(26);
  EXPECT_EQ(s.front(), '\x18');
  EXPECT_NE(s.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(s.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 9), "\x1b[27;1H\r\n");
}

// Keys through termkey as an xterm sends them.
class TtyKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_ = termkey_new_abstract("xterm", kTtyTermkeyFlags);
    ASSERT_NE(tk_, nullptr);
    configure_termkey(tk_);
  }
  void TearDown() override { termkey_destroy(tk_); }

  // Decodes `bytes` (forcing a pending Esc out) into the inputs they give.
  std::vector<TtyInput> decode(std::string_view bytes) {
    termkey_push_bytes(tk_, bytes.data(), bytes.size());
    std::vector<TtyInput> inputs;
    TermKeyKey key;
    TermKeyResult result;
    while ((result = termkey_getkey(tk_, &key)) == TERMKEY_RES_KEY) inputs.push_back(tty_input_for_key(key));
    if (result == TERMKEY_RES_AGAIN && termkey_getkey_force(tk_, &key) == TERMKEY_RES_KEY) {
      inputs.push_back(tty_input_for_key(key));
    }
    return inputs;
  }

  TermKey* tk_ = nullptr;
};

TEST_F(TtyKeys, SequencesGiveTheirKeyWords) {
  const struct {
    std::string_view bytes;
    uint16_t word;
  } cases[] = {
      {"\x1b[A", 0x4800},
      {"\x1bOB", 0x5000},
      {"\x1b[D", 0x4B00},
      {"\x1b[C", 0x4D00},
      {"\x1b[H", 0x4700},
      {"\x1b[F", 0x4F00},
      {"\x1b[1;5H", 0x7700},
      {"\x1b[1;5F", 0x7500},
      {"\x1b[2~", 0x5200},
      {"\x1b[3~", 0x5300},
      {"\x1b[5~", 0x4900},
      {"\x1b[6~", 0x5100},
      {"\x1b[5;5~", 0x8400},
      {"\x1bOP", 0x3B00},
      {"\x1bOS", 0x3E00},
      {"\x1b[15~", 0x3F00},
      {"\x1b[21~", 0x4400},
      {"\x1b[23~", 0x8500},
      {"\x1b[24~", 0x8600},
      {"\x1b[1;2P", 0x5400},
      {"\x1b[15;2~", 0x5800},
      {"\x1b[15;5~", 0x6200},
      {"\x1b[21;3~", 0x7100},
      {"\x1b[1;3A", 0x9800},
      {"\x1b[1;5D", 0x7300},
      {"\r", 0x1C0D},
      {"\t", 0x0F09},
      {"\x1b[Z", 0x0F00},
      {"\x7f", 0x0E08},
      {"\x1b", 0x011B},
      {" ", 0x3920},
      {"a", 0x1E61},
      {"A", 0x1E41},
      {"!", 0x0221},
      {"\x03", 0x2E03},
      {"\x1bx", 0x2D00},
      {"\x1b"
       "1",
       0x7800},
  };
  for (const auto& c : cases) {
    const auto inputs = decode(c.bytes);
    ASSERT_EQ(inputs.size(), 1u) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(inputs[0].kind, TtyInput::Kind::key) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(inputs[0].word, c.word)
        << testing::PrintToString(std::string(c.bytes)) << " gave " << std::hex << inputs[0].word;
  }
}

TEST_F(TtyKeys, CharactersAreCodePage437) {
  const auto e_acute = decode("\xC3\xA9");  // é is 82h
  ASSERT_EQ(e_acute.size(), 1u);
  EXPECT_EQ(e_acute[0].word & 0xFF, 0x82);
  const auto o_double_acute = decode("\xC5\x91");  // ő has no code in 437: nothing is typed
  ASSERT_EQ(o_double_acute.size(), 1u);
  EXPECT_EQ(o_double_acute[0].kind, TtyInput::Kind::none);
}

TEST_F(TtyKeys, CtrlBackslashBreaksAndCtrlF9Quits) {
  const auto brk = decode("\x1c");
  ASSERT_EQ(brk.size(), 1u);
  EXPECT_EQ(brk[0].kind, TtyInput::Kind::brk);
  const auto quit = decode("\x1b[20;5~");
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0].kind, TtyInput::Kind::quit);
  const auto f9 = decode("\x1b[20~");
  ASSERT_EQ(f9.size(), 1u);
  EXPECT_EQ(f9[0].word, 0x4300);
}

TEST_F(TtyKeys, EscWaitsOnlyBriefly) {
  // A lone Esc is held back only for the wait time, then it is a key of its own.
  EXPECT_LE(termkey_get_waittime(tk_), 50);
  termkey_push_bytes(tk_, "\x1b", 1);
  TermKeyKey key;
  EXPECT_EQ(termkey_getkey(tk_, &key), TERMKEY_RES_AGAIN);
  ASSERT_EQ(termkey_getkey_force(tk_, &key), TERMKEY_RES_KEY);
  EXPECT_EQ(tty_input_for_key(key).word, 0x011B);
}

// A machine of this process for the composing tests.
class TtyCompose : public bh_test::InProcessMachine {
 protected:
  void put(int col, int row, uint8_t character, uint8_t attribute) {
    MachineState& m = machine();
    m.memory[0xB8000 + (row * 80 + col) * 2] = character;
    m.memory[0xB8000 + (row * 80 + col) * 2 + 1] = attribute;
  }
  uint32_t colour(uint8_t index) { return text_colour_rgb(machine(), index) & 0xFFFFFF; }
  // The screen as the terminal gets it, in the blink phase given.
  void compose(bool blink_on, TtyFrame& frame) {
    TextScreen screen;
    host::read_text_screen(screen);
    screen.blink_on = blink_on;
    compose_text_screen(screen, frame);
  }
};

TEST_F(TtyCompose, TextCellsCentredWithTheirColours) {
  MachineState& m = machine();
  ASSERT_TRUE(host::frame_is_text());
  put(0, 0, 'A', 0x1E);
  put(1, 0, 0x01, 0x4F);
  put(2, 0, 0x00, 0x07);
  put(79, 24, 0xDB, 0x0C);
  TtyFrame frame;
  frame.reset(100, 30);
  compose(true, frame);
  EXPECT_EQ(frame.at(10, 2).ch, U'A');
  EXPECT_EQ(frame.at(10, 2).fg, colour(0x0E));
  EXPECT_EQ(frame.at(10, 2).bg, colour(0x01));
  EXPECT_EQ(frame.at(11, 2).ch, U'\u263A');
  EXPECT_EQ(frame.at(12, 2).ch, U' ');
  EXPECT_EQ(frame.at(89, 26).ch, U'\u2588');
  EXPECT_EQ(frame.at(89, 26).fg, colour(0x0C));
  // Outside the 80x25 screen the terminal keeps its own blank.
  EXPECT_EQ(frame.at(9, 2), TtyCell{});
  EXPECT_EQ(frame.at(10, 1), TtyCell{});
  EXPECT_EQ(frame.at(90, 27), TtyCell{});
  // A changed DAC entry shows on the next frame.
  const uint8_t dac_index = video_state(m).attr[1];
  video_state(m).dac[dac_index][0] = 63;
  video_state(m).dac[dac_index][1] = 0;
  video_state(m).dac[dac_index][2] = 0;
  compose(true, frame);
  EXPECT_EQ(frame.at(10, 2).bg, colour(0x01));
  EXPECT_EQ(frame.at(10, 2).bg, 0xFF0000u);
}

TEST_F(TtyCompose, BlinkAttributeAndCursor) {
  MachineState& m = machine();
  put(0, 0, 'B', 0x9E);
  bios_data::set_word(m, 0x50, 0x0305);  // row 3, column 5
  bios_data::set_word(m, 0x60, 0x0607);
  TtyFrame frame;
  frame.reset(80, 25);
  compose(true, frame);
  EXPECT_EQ(frame.at(0, 0).fg, colour(0x0E));
  EXPECT_TRUE(frame.cursor_visible);
  EXPECT_EQ(frame.cursor_col, 5);
  EXPECT_EQ(frame.cursor_row, 3);
  EXPECT_EQ(frame.cursor_shape, TtyCursorShape::underline);
  compose(false, frame);
  EXPECT_EQ(frame.at(0, 0).fg, colour(0x01));  // blinked out: the background colour
  bios_data::set_word(m, 0x60, 0x2000);
  compose(true, frame);
  EXPECT_FALSE(frame.cursor_visible);
  bios_data::set_word(m, 0x60, 0x000F);
  compose(true, frame);
  EXPECT_TRUE(frame.cursor_visible);
  EXPECT_EQ(frame.cursor_shape, TtyCursorShape::block);
}

TEST_F(TtyCompose, TooSmallTerminalSaysSoOnItsLastRow) {
  MachineState& m = machine();
  put(0, 0, 'C', 0x07);
  bios_data::set_word(m, 0x50, 0x0000);
  bios_data::set_word(m, 0x60, 0x0607);
  for (const auto& [columns, rows] : {std::pair{80, 24}, std::pair{60, 20}}) {
    TtyFrame frame;
    frame.reset(columns, rows);
    compose(true, frame);
    std::string last;
    for (int col = 0; col < columns; ++col) last += static_cast<char>(frame.at(col, rows - 1).ch);
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    EXPECT_EQ(last.find(" The terminal is " + size + "; the screen needs 80x25"), 0u) << last;
    EXPECT_EQ(frame.at(0, rows - 1).bg, 0xAA0000u);
    EXPECT_EQ(frame.at(0, 0).ch, U'C');  // what fits is still shown
    EXPECT_FALSE(frame.cursor_visible);
  }
  TtyFrame fits;
  fits.reset(80, 25);
  compose(true, fits);
  EXPECT_TRUE(fits.cursor_visible);
  EXPECT_NE(fits.at(0, 24).bg, 0xAA0000u);
}

TEST(TtyPicture, HalfBlocksInFourToThreeScaledDown) {
  Picture picture;
  picture.width = 320;
  picture.height = 200;
  picture.pixels.assign(320 * 200, 0xFFFF0000);
  for (int i = 320 * 100; i < 320 * 200; ++i) picture.pixels[i] = 0xFF0000FF;
  for (int y = 0; y < 200; ++y) picture.pixels[y * 320] = 0xFFFFFFFF;  // a thin line at the left
  TtyFrame frame;
  frame.reset(100, 30);
  compose_picture(picture, frame);
  // 60 pixel rows give 80 columns at 4:3, centred.
  EXPECT_EQ(frame.at(9, 0), TtyCell{});
  EXPECT_EQ(frame.at(90, 0), TtyCell{});
  EXPECT_EQ(frame.at(11, 0).ch, U'\u2580');
  EXPECT_EQ(frame.at(11, 0).fg, 0xFF0000u);
  EXPECT_EQ(frame.at(11, 14).bg, 0xFF0000u);
  EXPECT_EQ(frame.at(11, 15).fg, 0x0000FFu);
  EXPECT_EQ(frame.at(89, 29).bg, 0x0000FFu);
  // The left column averages the line (1 of 4 pixels) into red: lighter, not lost and not white.
  const uint32_t left = frame.at(10, 0).fg;
  EXPECT_EQ(left >> 16, 0xFFu);
  EXPECT_GT(left & 0xFF, 0u);
  EXPECT_LT(left & 0xFF, 0xFFu);
  EXPECT_FALSE(frame.cursor_visible);
}

// The launcher with the demonstration program in a real terminal: tmux, 100x30.
class TtyInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("BH_BIN");
    if (bin == nullptr || std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    bin_ = bin;
    if (!std::filesystem::exists(bin_ + "/pc") || !std::filesystem::exists(bin_ + "/demo")) {
      GTEST_SKIP() << "pc and demo are not built";
    }
    dir_ = std::filesystem::temp_directory_path() / ("bh_tty_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    // The demonstration starts itself as a child through the command interpreter.
    bh_test::write_program_file(dir_ / "demo.exe", "demo");
    socket_ = "bh_tty_" + std::to_string(getpid());
  }
  void TearDown() override {
    if (socket_.empty()) return;
    tmux("kill-server");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  int tmux(const std::string& args) {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }

  std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }

  std::string screen(bool escapes = false) {
    return output_of("tmux -L " + socket_ + " capture-pane -p -t bh" + (escapes ? " -e" : "") +
                     " 2>/dev/null");
  }

  std::string file(const std::string& name) {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Waits (a busy machine is slow) for the screen to show `text`.
  bool wait_for(const std::string& text) {
    return bh_test::wait_for([&] { return screen().find(text) != std::string::npos; });
  }
  // Waits as long for the screen with its escapes (colours) to show `text`.
  bool wait_for_coloured(const std::string& text) {
    return bh_test::wait_for([&] { return screen(true).find(text) != std::string::npos; });
  }
  // Waits as long for a file to be written.
  bool wait_for_file(const std::string& name) {
    return bh_test::wait_for([&] { return !file(name).empty(); });
  }

  // Starts the demo in the launcher from a shell that records the terminal's modes before and
  // after, the launcher's process id and its exit code. The interactive shell has job control,
  // for Ctrl+Z and fg.
  void start(const std::string& colorterm, bool interactive = false) {
    const std::string d = dir_.string();
    const std::string command = "(cd " + d + " && stty -g > before && export COLORTERM=" + colorterm +
                                " && (echo $BASHPID > pid; exec " + bin_ + "/pc --display=tty " + bin_ +
                                "/demo); echo $? > exit_code; stty -g > after)";
    std::string script =
        interactive ? "export PS1='$ '; exec bash --norc --noprofile -i" : command + "; " + hold_pane();
    std::ofstream(dir_ / "run.sh") << script << "\n";
    ASSERT_EQ(tmux("new-session -d -s bh -x 100 -y 30 'bash " + d + "/run.sh'"), 0);
    if (interactive) {
      ASSERT_TRUE(wait_for("$")) << screen();
      ASSERT_EQ(tmux("send-keys -t bh -l '" + command + "'"), 0);
      key("Enter");
    }
    ASSERT_TRUE(wait_for("platform demo")) << screen();
  }

  void key(const std::string& name) { ASSERT_EQ(tmux("send-keys -t bh " + name), 0); }

  // Keeps the pane for the test to read after the program: a wait on a channel nobody signals,
  // ended by the test's kill-server (at most ten minutes, should a test leave it behind).
  std::string hold_pane() const { return "timeout 600 tmux -L " + socket_ + " wait-for bh-end"; }

  std::string bin_;
  std::filesystem::path dir_;
  std::string socket_;
};

TEST_F(TtyInTmux, ScreenColoursKeysChildResizeAndTheEnd) {
  start("truecolor");
  // The title, yellow on blue, centred in the larger terminal (10 columns, 2 rows in).
  const std::string coloured = screen(true);
  EXPECT_NE(coloured.find("38;2;255;255;85"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("48;2;0;0;170"), std::string::npos) << coloured;
  const std::string plain = screen();
  EXPECT_EQ(plain.find("\n\n          \u2554\u2550\u2550 Byte Herald 05"), 0u) << plain;

  const struct {
    const char* key;
    const char* shown;
  } keys[] = {
      {"Up", "key word 4800"},     {"F5", "key word 3F00"},       {"M-F10", "key word 7100"},
      {"C-Home", "key word 7700"}, {"PageDown", "key word 5100"}, {"C-c", "key word 2E03"},
      {"S-F1", "key word 5400"},   {"M-x", "key word 2D00"},      {"Home", "key word 4700"},
  };
  for (const auto& k : keys) {
    key(k.key);
    EXPECT_TRUE(wait_for(k.shown)) << k.key << "\n" << screen();
  }
  // A child program started through the command interpreter draws on the same screen.
  key("c");
  ASSERT_TRUE(wait_for("A child program")) << screen();
  key("Space");
  EXPECT_TRUE(wait_for("exit code 7")) << screen();

  // A larger terminal: drawn again, centred anew.
  ASSERT_EQ(tmux("resize-window -t bh -x 120 -y 40"), 0);
  EXPECT_TRUE(bh_test::wait_for([&] {
    return screen().find("\n\n\n\n\n\n\n                    \u2554\u2550\u2550 Byte Herald") == 0;
  })) << screen();

  key("Escape");
  ASSERT_TRUE(wait_for_file("exit_code")) << screen();
  EXPECT_EQ(file("exit_code"), "3\n");
  ASSERT_TRUE(wait_for_file("after"));  // the shell records the modes after the exit code
  EXPECT_EQ(file("after"), file("before"));
  // The last text screen stays in the terminal, the shell's output below it.
  const std::string last = screen();
  EXPECT_NE(last.find("Goodbye after"), std::string::npos) << last;
  EXPECT_NE(last.find("Byte Herald 05"), std::string::npos) << last;
}

TEST_F(TtyInTmux, TwoHundredFiftySixColoursWithoutTruecolor) {
  start("");
  const std::string coloured = screen(true);
  EXPECT_NE(coloured.find("38;5;227"), std::string::npos) << coloured;
  EXPECT_EQ(coloured.find("38;2;"), std::string::npos) << coloured;
  key("Escape");
  ASSERT_TRUE(wait_for_file("exit_code"));
}

TEST_F(TtyInTmux, CtrlZAndFgThenTerminate) {
  start("truecolor", true);
  ASSERT_TRUE(wait_for_file("pid"));
  const pid_t pid = std::stoi(file("pid"));
  // Ctrl+Z gives the terminal back to the shell; fg takes it again and redraws all of it.
  key("C-z");
  ASSERT_TRUE(wait_for("Stopped")) << screen();
  ASSERT_EQ(tmux("send-keys -t bh -l fg"), 0);
  key("Enter");
  EXPECT_TRUE(bh_test::wait_for([&] { return screen().find("Stopped") == std::string::npos; })) << screen();
  EXPECT_TRUE(wait_for("platform demo")) << screen();
  key("Up");
  EXPECT_TRUE(wait_for("key word 4800")) << screen();

  // SIGTERM ends the programs and gives the terminal back.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(wait_for_file("exit_code")) << screen();
  EXPECT_EQ(file("exit_code"), "143\n");
  ASSERT_TRUE(wait_for_file("after"));  // the shell records the modes after the exit code
  EXPECT_EQ(file("after"), file("before"));
}

TEST_F(TtyInTmux, CrashSignalGivesTheTerminalBack) {
  start("truecolor");
  ASSERT_TRUE(wait_for_file("pid"));
  ASSERT_EQ(kill(std::stoi(file("pid")), SIGSEGV), 0);
  ASSERT_TRUE(wait_for_file("exit_code")) << screen();
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reports the crash itself and exits 1; the terminal must come back all the same.
  EXPECT_EQ(file("exit_code"), "1\n");
#else
  EXPECT_EQ(file("exit_code"), "139\n");
#endif
  ASSERT_TRUE(wait_for_file("after"));  // the shell records the modes after the exit code
  EXPECT_EQ(file("after"), file("before"));
}

TEST_F(TtyInTmux, GraphicsInHalfBlocksAndTheBeepAsTheBell) {
  if (!std::filesystem::exists(bin_ + "/frontend_picture")) GTEST_SKIP() << "frontend_picture is not built";
  const std::string bell = (dir_ / "bell").string();
  const std::string hooked = (dir_ / "hooked").string();
  const std::string command = std::string(bh_test::kShellWaitFor) + "wait_for 60 test -e " + hooked +
                              "\nCOLORTERM=truecolor " + bin_ + "/pc --display=tty " + bin_ +
                              "/frontend_picture beep; echo $? > " + (dir_ / "exit_code").string() + "; " +
                              hold_pane();
  std::ofstream(dir_ / "run.sh") << command << "\n";
  ASSERT_EQ(tmux("new-session -d -s bh -x 100 -y 30 'bash " + dir_.string() + "/run.sh'"), 0);
  tmux("set -g bell-action any \\; set -g monitor-bell on \\; set-hook -g alert-bell 'run-shell \"touch " +
       bell + "\"'");
  std::ofstream(hooked) << "1";  // the hook is set: the program may beep
  // 60 rows of pixels at 4:3: 80 columns of half blocks, the sixteen bars five columns each.
  ASSERT_TRUE(wait_for("\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580")) << screen();
  EXPECT_TRUE(wait_for_coloured("38;2;0;0;170m\x1b[48;2;0;0;170m\u2580\u2580\u2580\u2580\u2580\x1b["))
      << screen(true);
  const std::string plain = screen();
  EXPECT_EQ(plain.substr(0, 10), std::string(10, ' '));
  EXPECT_TRUE(bh_test::wait_for([&] { return std::filesystem::exists(bell); }));
  key("Enter");
  ASSERT_TRUE(wait_for_file("exit_code")) << screen();
  EXPECT_EQ(file("exit_code"), "0\n");
}

}  // namespace
}  // namespace pc

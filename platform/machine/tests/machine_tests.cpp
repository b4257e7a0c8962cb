// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "host/launcher/options.h"
#include "platform/machine/clock.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "platform/machine/words.h"
#include "platform/tape/tape.h"
#include "platform/tape/tape_state.h"
#include "tests/support/machine_fixture.h"

namespace pc {
namespace {

using MachineTest = bh_test::InProcessMachine;

struct OptionCase {
  std::vector<std::string> words;
  const char* error_part;  // nullptr: accepted
};

TEST(Options, AcceptsAndRejects) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  const OptionCase cases[] = {
      {{"--display=none", "--clock=virtual", "--adapter=ega", "prog"}, nullptr},
      {{"--memory=300", "--timeout=2.5", "--printer=none", "--drive=D:" + dir}, nullptr},
      {{"--display=vt100"}, "unknown display"},
      {{"--frobnicate=1"}, "unknown option"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x", "prog"}, "unknown option -x"},
      {{"--memory=9000"}, "--memory"},
      {{"--drive=D:/no/such/folder/here"}, "does not exist"},
      {{"--adapter=tseng"}, "unknown adapter"},
      {{"--timeout"}, "needs a value"},
      {{"--fail-disk=read:3,write:SGZ40.EXE,full:100"}, nullptr},
      {{"--fail-disk=sometimes"}, "--fail-disk"},
  };
  for (const auto& c : cases) {
    MachineOptions options;
    std::size_t first = 0;
    const auto error = parse_options(c.words, options, first);
    if (c.error_part == nullptr) {
      EXPECT_FALSE(error.has_value()) << *error;
    } else {
      ASSERT_TRUE(error.has_value()) << c.words[0];
      EXPECT_NE(error->find(c.error_part), std::string::npos) << *error;
    }
  }
  MachineOptions options;
  std::size_t first = 0;
  ASSERT_FALSE(parse_options({"--clock=virtual", "prog", "--display=none"}, options, first));
  EXPECT_EQ(first, 1u);  // options end at the program; what follows is its own
  EXPECT_EQ(options.display, DisplayKind::automatic);
}

TEST(Options, SplitsQuotedWords) {
  EXPECT_EQ(split_words(" --keys=\"a b.tape\"  --clock=virtual "),
            (std::vector<std::string>{"--keys=a b.tape", "--clock=virtual"}));
}

TEST_F(MachineTest, TapeGrammar) {
  MachineState& m = machine();
  const char* tape =
      "# a comment\n"
      "q Q 5 + ? Enter Esc Space Shift+Tab Ctrl+Home Alt+F10 Ctrl+Break Ctrl+C Alt+X\n"
      "\"hé\" { Down Down } idle wait:500ms wait:1.5s text:t.txt attr:/tmp/a.txt shot:s.png\n"
      "printer:off printer:on printer:paperout mouse:left mouse:right quit\n";
  ASSERT_FALSE(load_tape(m, tape, "/base").has_value());
  std::vector<TapeOp> ops;
  for (uint32_t i = 0; i < tape_state(m).count; ++i) ops.push_back(tape_state(m).tokens[i].op);
  using enum TapeOp;
  const std::vector<TapeOp> expected = {
      key,        key,       key,       key,      key,     key,         key,     key,   key,       key,  key,
      ctrl_break, key,       key,       key,      key,     burst_begin, key,     key,   burst_end, idle, wait,
      wait,       text_shot, attr_shot, png_shot, printer, printer,     printer, mouse, mouse,     quit};
  EXPECT_EQ(ops, expected);
  EXPECT_EQ(tape_state(m).tokens[0].a, 0x1071u);        // q
  EXPECT_EQ(tape_state(m).tokens[8].a, 0x0F00u);        // Shift+Tab
  EXPECT_EQ(tape_state(m).tokens[9].a, 0x7700u);        // Ctrl+Home
  EXPECT_EQ(tape_state(m).tokens[10].a, 0x7100u);       // Alt+F10
  EXPECT_EQ(tape_state(m).tokens[15].a & 0xFF, 0x82u);  // é typed as code page 437
  EXPECT_EQ(tape_state(m).tokens[21].a, clocks_from_ms(500));
  EXPECT_EQ(tape_state(m).tokens[22].a, clocks_from_ms(1500));
  EXPECT_STREQ(tape_state(m).strings + tape_state(m).tokens[23].text, "/base/t.txt");
  EXPECT_STREQ(tape_state(m).strings + tape_state(m).tokens[24].text, "/tmp/a.txt");
}

TEST_F(MachineTest, MalformedTapesNameTheirLine) {
  using namespace std::string_view_literals;
  const std::pair<std::string_view, const char*> cases[] = {
      {"Enter\nFrob", "line 2"},
      {"\"open", "unclosed"},
      {"wait:5 q", "bad duration"},
      {"{ q { w } }", "nested"},
      {"{ q", "not closed"},
      {"}", "no type-ahead"},
      {"printer:maybe", "printer"},
      {"mouse:middle", "mouse"},
      {"Hyper+F1", "unknown key"},
      {"{ wait:1s }", "only keys"},
      {"text:", "no file"},
      {"Enter -\0use"sv, "unknown key"},  // a NUL byte inside a token once looped for ever
      {"wait:1e300s", "bad duration"},    // beyond the clock's range
      {"wait:200000000000000000000ms", "bad duration"},
  };
  for (const auto& [text, part] : cases) {
    const auto error = load_tape(machine(), text, "/");
    ASSERT_TRUE(error.has_value()) << text;
    EXPECT_NE(error->find(part), std::string::npos) << text << " -> " << *error;
  }
}

TEST_F(MachineTest, ATapeWhoseTextsOverflowTheStringPoolIsTooLong) {
  // 300 snapshot paths of 4000 characters need more than the pool's 1 MiB.
  std::string tape;
  for (int i = 0; i < 300; ++i) tape += "text:/" + std::string(4000, 'a') + "\n";
  const auto error = load_tape(machine(), tape, "/");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("the tape is too long"), std::string::npos) << *error;
  // The longest a wait may be still fits the clock.
  ASSERT_FALSE(load_tape(machine(), "wait:100000000000s", "/").has_value());
  EXPECT_EQ(tape_state(machine()).tokens[0].a, clocks_from_ms(1e14));
}

TEST_F(MachineTest, AByteOrderMarkStartingATapeIsPassedOver) {
  ASSERT_FALSE(load_tape(machine(), "\xEF\xBB\xBFq Enter", "/").has_value());
  ASSERT_EQ(tape_state(machine()).count, 2u);
  EXPECT_EQ(tape_state(machine()).tokens[0].a, 0x1071u);
  EXPECT_TRUE(load_tape(machine(), "q \xEF\xBB\xBF", "/").has_value());  // elsewhere it is no key
}

TEST_F(MachineTest, MemoryIsCheckedAtEveryAccess) {
  const FarPtr p = MK_FP(0x1000, 0x0010);
  p.write(0, 0xAB);
  EXPECT_EQ(peekb(0x1001, 0), 0xAB);  // same linear address, other segment:offset
  poke(0x2000, 0, 0x1234);
  EXPECT_EQ(peekb(0x2000, 0), 0x34);
  EXPECT_EQ(peekb(0x2000, 1), 0x12);
  EXPECT_EQ(MK_FP(0x2000, 0).host(2)[1], 0x12);
  try {
    (void)MK_FP(0xFFFF, 0x0010).read();  // the first byte past the megabyte
    FAIL() << "a stray read was allowed";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, kStrayAccessExitCode);
  }
  EXPECT_THROW((void)MK_FP(0xF000, 0xFFF0).host(32), ProgramEnded);
  pokeb(0xF000, 0, 0x55);  // ROM ignores writes
  EXPECT_NE(peekb(0xF000, 0), 0x55);
}

TEST_F(MachineTest, VirtualDelaysPassExactly) {
  const uint64_t start = clock_now();
  machine_delay(clocks_from_ms(250));
  EXPECT_GE(clock_now(), start + clocks_from_ms(250));
  EXPECT_LT(clock_now(), start + clocks_from_ms(250) + kPitHz / 18);  // at most up to the next event
}

TEST_F(MachineTest, QuitEndsTheProgramAtItsNextSafePoint) {
  ASSERT_FALSE(load_tape(machine(), "quit", "/").has_value());
  EXPECT_THROW(machine_delay(clocks_from_ms(1)), ProgramEnded);
  EXPECT_EQ(machine().flags.quit_code.load(), 130);
}

int g_ticks = 0;
InterruptHandler g_bios_tick = nullptr;
void counting_tick(Registers& r) {
  ++g_ticks;
  g_bios_tick(r);  // chains to the BIOS, which acknowledges the interrupt controller
}

TEST_F(MachineTest, ARequestHeldWhileDisabledComesAtEnable) {
  g_ticks = 0;
  g_bios_tick = getvect(0x08);
  setvect(0x08, counting_tick);
  const uint64_t period = 65536;  // the BIOS's 18.2 Hz
  machine_delay(period + 10);
  const int before = g_ticks;
  EXPECT_GE(before, 1);
  disable();
  clock_advance_to(clock_now() + period + 10);
  (void)inportb(0x61);  // a safe point with interrupts off delivers nothing
  EXPECT_EQ(g_ticks, before);
  enable();
  EXPECT_EQ(g_ticks, before + 1);
  setvect(0x08, g_bios_tick);
}

int g_outer = 0, g_inner = 0;
bool g_nested_seen = false;
void nesting_tick(Registers& r) {
  if (++g_outer > 1 || g_nested_seen) {
    outportb(0x20, 0x20);
    return;  // a nested one, or a later one, only counts
  }
  outportb(0x20, 0x20);  // acknowledge first, then let the next interrupt in
  enable();
  const uint64_t start = clock_now();
  clock_advance_to(start + 65536 + 10);
  const int outer = g_outer;
  (void)inportb(0x61);
  if (g_outer > outer) ++g_inner;  // a second tick arrived inside this handler
  g_nested_seen = true;
  --g_outer;
  (void)r;
}

TEST_F(MachineTest, AHandlerThatEnablesCanBeInterrupted) {
  g_outer = g_inner = 0;
  g_nested_seen = false;
  const InterruptHandler old = getvect(0x08);
  setvect(0x08, nesting_tick);
  machine_delay(65536 + 10);
  setvect(0x08, old);
  EXPECT_GE(g_inner, 1);
}

}  // namespace
}  // namespace pc

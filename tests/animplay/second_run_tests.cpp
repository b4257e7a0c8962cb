// SPDX-License-Identifier: MIT
// The player started twice in one machine, from the prompt: whatever the first run changed (its
// script's passes, rate, loops and per-file flags, the item it jumped to, the Esc that ended it),
// the second plays its animation as a run on a fresh machine does: the same pictures, with the
// same palette, at the same retraces after its first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/animplay/player_run.h"
#include "tests/support/run_pc.h"

namespace {

using animplay_e2e::Fills;
using animplay_e2e::Shown;
using bh_test::PcRun;
using bh_test::ScratchDir;

std::string as_text(const lpf::Bytes& b) {
  return std::string(b.begin(), b.end());
}

void lay_disk(const ScratchDir& dir) {
  dir.link_program("animplay.exe", "animplay");
  dir.write("a.anm", as_text(animplay_e2e::fills_file(Fills{})));  // fills 10 to 14
  Fills b;
  b.first = 40;
  b.frames = 3;
  dir.write("b.anm", as_text(animplay_e2e::fills_file(b)));
  // Options of every scope, and the animation named twice.
  dir.write("twice.scr", "-passes 3 -pt 2 -dr 9\n-rate 7 -loops 3 a.anm -w\nb.anm\n-plain a.anm\n");
}

PcRun run(const ScratchDir& dir, const std::string& tape) {
  dir.write("tape", tape + "\"exit\" Enter\n");
  return bh_test::run_pc(
      {"--display=none", "--clock=virtual", "--adapter=vga", "--frames=log", "--keys=" + dir.file("tape"),
       "--log=" + dir.file("log"), "--timeout=600", "--text-on-exit=" + dir.file("end.txt")},
      dir.path());
}

struct Frame {
  int fill = 0;
  uint32_t dac = 0;
  uint64_t retrace = 0;  // after the run's first frame of an animation
  bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << "{fill " << f.fill << " dac " << f.dac << " +" << f.retrace << "}";
}

// The animation frames the log shows from the player's last start to its exit.
std::vector<Frame> last_run_frames(const std::string& log) {
  const std::size_t start = log.rfind(" start animplay.EXE");
  if (start == std::string::npos) return {};
  const std::size_t end = log.find(" exit ", start);
  std::vector<Frame> frames;
  for (const Shown& s : animplay_e2e::shown_pictures(log.substr(start, end - start))) {
    const int fill = animplay_e2e::fill_of(s.pixels);
    if (fill < 10) continue;  // the prompt, the black screen of the mode set
    frames.push_back({fill, s.dac, s.retrace});
  }
  for (std::size_t i = frames.size(); i-- > 0;) frames[i].retrace -= frames[0].retrace;
  return frames;
}

std::string log_events_text(const ScratchDir& dir) {
  std::string text;
  for (const std::string& e : bh_test::log_events(dir.read("log"))) {
    if (!e.starts_with("frame")) text += e + "\n";
  }
  return text;
}

int player_starts(const std::string& log) {
  int starts = 0;
  for (const std::string& e : bh_test::log_events(log)) {
    if (e.starts_with("start animplay.EXE")) ++starts;
  }
  return starts;
}

TEST(PlayerSecondRun, AfterAScriptPlaysAsAFreshRun) {
  const std::string second = "\"animplay a.anm -w\" Enter wait:3s Esc\n";
  ScratchDir fresh("player-second-fresh");
  lay_disk(fresh);
  const PcRun alone = run(fresh, second);
  ASSERT_EQ(alone.exit_code, 0) << alone.err;
  const std::vector<Frame> expected = last_run_frames(fresh.read("log"));
  // The first frame drawn (its palette still black), then in its colours, then four more.
  ASSERT_EQ(expected.size(), 6u) << fresh.read("log");

  ScratchDir twice("player-second-twice");
  lay_disk(twice);
  // The first run: the script's list, a jump to the next item during the first, Esc during the
  // second pass.
  const PcRun r = run(twice, "\"animplay @twice.scr\" Enter wait:1s Right wait:8s Esc\n" + second);
  ASSERT_EQ(r.exit_code, 0) << r.err << log_events_text(twice) << twice.read("end.txt");
  const std::string log = twice.read("log");
  EXPECT_EQ(player_starts(log), 2);
  const std::size_t second_start = log.rfind(" start animplay.EXE");
  ASSERT_NE(second_start, std::string::npos);
  const std::vector<Frame> first = last_run_frames(log.substr(0, second_start));
  EXPECT_NE(first, expected);  // the first run played otherwise
  EXPECT_EQ(last_run_frames(log), expected) << log;
}

}  // namespace

// SPDX-License-Identifier: MIT
// The Hercules card: the menu programs show their screens in the monochrome text mode, and the
// text dumps read what is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;

struct MonoCase {
  const char* program;
  const char* tape;
  const char* shows;  // a text of the program's first screen
};

// Pixels of the picture that are not black.
int lit_pixels(const gifview_e2e::Snapshot& shot) {
  return static_cast<int>(std::count_if(shot.pixels.begin(), shot.pixels.end(),
                                        [](const gifview_e2e::Rgb& p) { return p.r + p.g + p.b > 0; }));
}

TEST(MonoCard, EveryMenuProgramShowsItsScreen) {
  const MonoCase cases[] = {
      {"boot", "idle shot:screen.png quit", "BYTE HERALD #05"},
      {"sgz39", "idle shot:screen.png Esc", "Amiga 500 Plus"},
      {"kepek", "idle shot:screen.png Esc", "Zabálás felsöfoka"},
      {"sgz34", "idle shot:screen.png quit", "Program & Design by"},
  };
  for (const MonoCase& c : cases) {
    for (const char* adapter : {"hercules", "vga"}) {
      ScratchDir dir(std::string("mono-") + c.program);
      const PcRun run = bh_test::run_headless(dir, std::string(c.tape) + "\n", {c.program},
                                              {std::string("--adapter=") + adapter});
      ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 130) << c.program << run.err;
      EXPECT_NE(dir.read("end.txt").find(c.shows), std::string::npos)
          << c.program << " on " << adapter << ":\n"
          << dir.read("end.txt");
      const gifview_e2e::Snapshot shot = gifview_e2e::read_png(dir.file("screen.png"));
      ASSERT_TRUE(shot.ok) << c.program;
      EXPECT_EQ(shot.width, 720) << c.program << " on " << adapter;
      // The text is drawn: thousands of pixels lit, not a black screen with a cursor.
      EXPECT_GT(lit_pixels(shot), 2000) << c.program << " on " << adapter;
      const auto events = bh_test::log_events(dir.read("log"));
      const char* mode = std::string(adapter) == "hercules" ? "mode 7" : "mode 3";
      EXPECT_NE(std::find(events.begin(), events.end(), mode), events.end()) << c.program;
    }
  }
}

}  // namespace

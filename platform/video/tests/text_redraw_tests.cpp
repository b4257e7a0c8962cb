// SPDX-License-Identifier: MIT
// A text screen rendered again into the same picture redraws only the cells that changed, and is
// then the same as a fresh render; a front end asleep until the picture moves is woken.
#include <thread>

#include "platform/host.h"
#include "platform/machine/idle.h"
#include "platform/video/tests/video_fixture.h"
#include "tests/support/wait_for.h"

namespace pc::video_test {
namespace {

void put_cell(int row, int col, uint8_t code, uint8_t attr) {
  pokeb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2), code);
  pokeb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1), attr);
}

void set_cursor(int row, int col) {
  Registers r;
  r.ax = 0x0200;
  r.dx = static_cast<uint16_t>(row << 8 | col);
  int86(0x10, r);
}

TEST_F(VideoTest, TextRedrawnIncrementallyMatchesAFreshRenderAndNamesItsRows) {
  make_machine(AdapterKind::svga);
  set_mode(0x03);
  put_cell(0, 0, 'A', 0x1E);
  put_cell(10, 5, 'B', 0x8E);  // blinks
  set_cursor(20, 0);
  struct Step {
    const char* what;
    void (*change)();
    bool blink_on;
    std::vector<RowBand> changed;  // 16 picture rows a text row
  };
  // A scrolled screen: the rows are whatever differs from the row below.
  const std::vector<RowBand> kAnyRows = {{-1, -1}};
  const Step steps[] = {
      {"first render", [] {}, true, {{0, 400}}},
      {"nothing", [] {}, true, {}},
      {"a cell", [] { put_cell(3, 79, 'x', 0x07); }, true, {{48, 64}}},
      {"two rows apart",
       [] { put_cell(5, 1, 'y', 0x07), put_cell(7, 1, 'z', 0x07); },
       true,
       {{80, 96}, {112, 128}}},
      {"neighbouring rows", [] { put_cell(5, 2, 'y', 0x07), put_cell(6, 2, 'z', 0x07); }, true, {{80, 112}}},
      // The blink's other phase: the blinking cell and the cursor.
      {"blink off", [] {}, false, {{160, 176}, {320, 336}}},
      {"cursor moved", [] { set_cursor(21, 3); }, false, {}},  // hidden in this phase
      {"blink on", [] {}, true, {{160, 176}, {336, 352}}},
      {"cursor shape",
       [] {
         Registers r;
         r.ax = 0x0100;
         r.cx = 0x000F;
         int86(0x10, r);
       },
       true,
       {{0, 400}}},
      {"palette", [] { set_dac(0x01, 63, 0, 0); }, true, {{0, 400}}},
      {"start address", [] { outport(0x3D4, 0x500D); }, true, kAnyRows},
  };
  Picture kept;
  for (const Step& step : steps) {
    step.change();
    render_display(machine(), kept, step.blink_on);
    Picture fresh;
    render_display(machine(), fresh, step.blink_on);
    EXPECT_EQ(kept.pixels, fresh.pixels) << step.what;
    if (step.changed != kAnyRows) {
      EXPECT_EQ(kept.changed, step.changed) << step.what;
    }
  }
  // A graphics mode in between: drawn whole, and the text after it too.
  set_mode(0x12);
  render_display(machine(), kept, true);
  EXPECT_EQ(kept.changed, (std::vector<RowBand>{{0, 480}}));
  set_mode(0x03);
  put_cell(0, 0, 'Q', 0x07);
  render_display(machine(), kept, true);
  EXPECT_EQ(kept.changed, (std::vector<RowBand>{{0, 400}}));
}

TEST_F(VideoTest, AFrontEndWaitingForAChangeWakesWhenTheProgramPassesASafePoint) {
  make_machine(AdapterKind::svga);
  set_mode(0x03);
  const uint64_t seen = host::frame_changes(host::Blink::cells);
  const uint32_t beeps = host::beeps();

  // Nothing moves: the wait ends with its time.
  EXPECT_FALSE(host::wait_for_change(seen, beeps, host::frame_wake_count(), 20));

  struct Case {
    const char* what;
    void (*act)();
  };
  const Case cases[] = {
      {"a write to the screen",
       [] {
         put_cell(1, 1, 'W', 0x07);
         request_safe_point_check();
         safe_point();
       }},
      {"the front end's own wake", [] { host::wake_frame_waiters(); }},
  };
  for (const Case& c : cases) {
    const uint64_t from = host::frame_changes(host::Blink::cells);
    const uint32_t wake = host::frame_wake_count();
    bool moved = false;
    std::thread waiter([&] { moved = host::wait_for_change(from, beeps, wake, 120000); });
    // Act only once the waiter sleeps, so that the program's word is what wakes it.
    ASSERT_TRUE(bh_test::wait_for([] { return machine().flags.frame_waiting.load() != 0; })) << c.what;
    c.act();
    waiter.join();
    EXPECT_TRUE(moved) << c.what;
  }
}

}  // namespace
}  // namespace pc::video_test

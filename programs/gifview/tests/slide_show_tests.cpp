// SPDX-License-Identifier: MIT
// The slide show script rules, and the timing of one change of picture on a machine made here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/devices/keys.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "platform/tape/tape.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/slide_show.h"
#include "programs/gifview/tests/viewer_record.h"

namespace {

namespace fs = std::filesystem;

struct Parsed {
  std::vector<std::string> names;
  uint16_t seconds = gifview::kDefaultSlideSeconds;
  uint16_t words = 0;
};

Parsed parse(const std::string& text) {
  Parsed p;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto size = static_cast<uint16_t>(text.size());
  p.words = gifview::count_script_words(bytes, size);
  std::vector<gifview::SlideName> slots(p.words + 1);
  const uint16_t n = gifview::parse_slide_script(bytes, size, slots.data(), p.words, p.seconds);
  for (uint16_t i = 0; i < n; ++i) p.names.emplace_back(slots[i].text);
  return p;
}

TEST(SlideScript, NamesAndTimes) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    uint16_t seconds;
  };
  const Case cases[] = {
      {"PIC1\rD 3\rPIC2.GIF\r", {"PIC1", "PIC2.GIF"}, 3},
      {"PIC1\r\nD 3\r\nPIC2.GIF\r\n", {"PIC1", "PIC2.GIF"}, 3},  // LF is passed over
      {"PIC1\nD 3\nPIC2.GIF\n", {"PIC1", "PIC2.GIF"}, 3},        // LF alone ends a line too
      {"PIC1\n\nD 3\r\n\rPIC2.GIF", {"PIC1", "PIC2.GIF"}, 3},    // and empty lines between
      {"MY PIC\nA\x07"
       "B\n",
       {"MY PIC", "A B"},
       5},
      {"D 0\rA\r", {"A"}, 1},
      {"D\rA\r", {"D", "A"}, 5},                        // "D" alone is a picture's name
      {"d \rA\r", {"A"}, 1},                            // no digits: 1 second
      {"D 1x2 s\rDUNE\r", {"DUNE"}, 12},                // only the digits count
      {"D 9\rA\rD 2\r", {"A"}, 2},                      // the last time line holds for the whole show
      {"D 99999999\rA\r", {"A"}, 65535},                // no overflow
      {"  \t\x80\xB0PIC\r", {"PIC"}, 5},                // blanks, control and upper bytes between entries
      {"ABCDEFGHIJKLMNOPQRS\r", {"ABCDEFGHIJKLM"}, 5},  // cut to 13 characters
      {"MY PIC.GIF\r", {"MY PIC.GIF"}, 5},              // a name as written
      {"A\x07"
       "B\r",
       {"A B"},
       5},                      // a control character in a name counts as a blank
      {"A\rB", {"A", "B"}, 5},  // the last name ends with the data
      {"A\r\x1A"
       "B\r",
       {"A"},
       5},  // the end-of-text mark
      {"A\r\xFF"
       "B\r",
       {"A"},
       5},
      {"D 7\r", {}, 7},
      {"", {}, 5},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_EQ(p.names, c.names) << c.text;
    EXPECT_EQ(p.seconds, c.seconds) << c.text;
    EXPECT_GE(p.words, p.names.size()) << c.text;
  }
}

TEST(SlideScript, NamesNeverPassTheirSlots) {
  const std::string text = "A\rB\rC\rD\r";
  gifview::SlideName slots[3] = {{"x"}, {"x"}, {"guard"}};
  uint16_t seconds = 5;
  EXPECT_EQ(gifview::parse_slide_script(reinterpret_cast<const uint8_t*>(text.data()),
                                        static_cast<uint16_t>(text.size()), slots, 2, seconds),
            2);
  EXPECT_STREQ(slots[2].text, "guard");
}

// One change of picture in virtual time, on drive C: of a machine made here.
class SlideTiming : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    folder = fs::temp_directory_path() / ("gifview_slide_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    // An 8 x 8 picture of two colours: a clear code, 64 pixels of colour 1, the end code.
    std::string gif = "GIF87a";
    gif += std::string("\x08\x00\x08\x00\x80\x00\x00", 7);
    gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += std::string("\x2C\x00\x00\x00\x00\x08\x00\x08\x00\x00\x02", 11);
    std::ofstream(folder / "DOT.GIF", std::ios::binary) << gif << std::string("\x02\x8C\x8F\x00\x3B", 5);
    pc::MachineOptions options = pc::headless_options();
    options.adapter = pc::AdapterKind::ega;
    options.drives = {{'C', folder.string()}};
    ASSERT_FALSE(pc::make_headless_machine(options).has_value());
    // A tape still running: the machine does not end a program that polls the keyboard while it
    // waits, as it ends one that waits for a key no one can give.
    ASSERT_FALSE(pc::load_tape(pc::machine(), "wait:600s", folder.string()).has_value());
    char name[] = "C:\\PIXO.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
    gifview_test::pic = gifview::PictureState{};
    gifview::detect_adapter();
    gifview_test::pic.slide_show = 1;
  }
  void TearDown() override {
    pc::dos_leave_program(0);
    pc::release_machine();
    fs::remove_all(folder);
  }
};

TEST_F(SlideTiming, WaitsTheTimeFromItsStartThenShows) {
  bool stop = false;
  const uint32_t started = gifview::slide_clock();
  ASSERT_GE(gifview::show_next_slide("DOT.GIF", 2, started, stop), 0);
  const uint32_t took = gifview::slide_clock() - started;
  EXPECT_GE(took, 2 * 182 / 10 + 1);  // at least two seconds of ticks
  EXPECT_LE(took, 2 * 182 / 10 + 3);
  EXPECT_FALSE(stop);
}

TEST_F(SlideTiming, DecodingLongerThanThePeriodShowsAtOnce) {
  // The time was noted ten seconds ago: the decoding alone took longer than the 1-second period.
  bool stop = false;
  const uint32_t started = gifview::slide_clock() - 182;
  const uint32_t before = gifview::slide_clock();
  ASSERT_GE(gifview::show_next_slide("DOT.GIF", 1, started, stop), 0);
  EXPECT_LE(gifview::slide_clock() - before, 1u);
}

TEST_F(SlideTiming, AKeyStopsOnlyAfterThePictureIsShown) {
  ASSERT_TRUE(pc::keyboard_push(*pc::key_word_for_char(' ')));
  bool stop = false;
  const uint32_t started = gifview::slide_clock();
  ASSERT_GE(gifview::show_next_slide("DOT.GIF", 1, started, stop), 0);
  EXPECT_TRUE(stop);
  EXPECT_GE(gifview::slide_clock() - started, 18u);  // the whole time, key or not
  pc::Registers r;
  r.ax = 0x0F00;
  pc::int86(0x10, r);
  EXPECT_EQ(r.al(), 0x10);  // the picture was shown
  r.ax = 0x0B00;
  pc::int86(0x21, r);
  EXPECT_EQ(r.al(), 0);  // and the key taken

  bool unused = false;
  EXPECT_EQ(gifview::show_next_slide("NONE.GIF", 1, gifview::slide_clock(), unused), gifview::kNotReadable);
}

}  // namespace

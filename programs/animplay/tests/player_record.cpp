// SPDX-License-Identifier: MIT
#include "programs/animplay/tests/player_record.h"

#include <gtest/gtest.h>

#include <new>

namespace animplay_test {

animplay::PlayerRun& test_run() {
  static const animplay::PlayerRunRecord run;
  return *run;
}

namespace {

// Before every test the record is made anew in its place, as at the player's entry (in place, so
// the names of player_record.h stay bound to it).
class FreshPlayerRecord : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    animplay::PlayerRun& run = test_run();
    run.~PlayerRun();
    new (&run) animplay::PlayerRun();
  }
};

const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPlayerRecord);
  return true;
}();

}  // namespace

}  // namespace animplay_test

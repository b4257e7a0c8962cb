// SPDX-License-Identifier: MIT
// The player's run record the tests work on: current throughout the test program and made afresh
// before every test (player_record.cpp), so each test starts as a run of the player does. The
// names are the parts of that record, for tests that set or read them.
#pragma once

#include "programs/animplay/player_run.h"

namespace animplay_test {

animplay::PlayerRun& test_run();

inline animplay::PageCache& cache = test_run().cache;
inline animplay::Playback& playback = test_run().playback;
inline animplay::CycleState& cycle = test_run().cycle;
inline auto& palette = test_run().palette;
inline auto& cycle_ranges = test_run().cycle_ranges;
inline animplay::ReadBuffer& read_buffer = test_run().read_buffer;
inline int32_t& last_picture_status = test_run().last_picture_status;

}  // namespace animplay_test

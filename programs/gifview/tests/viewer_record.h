// SPDX-License-Identifier: MIT
// The viewer's run record the tests work on: current throughout the test program and made afresh
// before every test (viewer_record.cpp), so each test starts as a run of the viewer does. The
// names are the parts of that record, for tests that set or read them.
#pragma once

#include "programs/gifview/tests/viewer_record.h"
#include "programs/gifview/viewer_run.h"

namespace gifview_test {

gifview::ViewerRun& test_run();

inline gifview::PictureState& pic = test_run().pic;
inline gifview::MenuState& menu = test_run().menu;
inline gifview::ModeTable& mode_table = test_run().mode_table;

}  // namespace gifview_test

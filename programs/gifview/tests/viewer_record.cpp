// SPDX-License-Identifier: MIT
#include "programs/gifview/tests/viewer_record.h"

#include <gtest/gtest.h>

#include <new>

namespace gifview_test {

gifview::ViewerRun& test_run() {
  static const gifview::ViewerRunRecord run;
  return *run;
}

namespace {

// Before every test the record is made anew in its place, as at the viewer's entry (in place, so
// the names of viewer_record.h stay bound to it).
class FreshViewerRecord : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    gifview::ViewerRun& run = test_run();
    run.~ViewerRun();
    new (&run) gifview::ViewerRun();
  }
};

const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshViewerRecord);
  return true;
}();

}  // namespace

}  // namespace gifview_test

// SPDX-License-Identifier: MIT
#include "programs/gifview/tests/viewer_record.h"

#include <gtest/gtest.h>

#include <memory>

namespace gifview_test {

gifview::ViewerRun& test_run() {
  static const gifview::ViewerRunRecord run;
  return *run;
}

namespace {

// Before every test the record is a fresh one, as at the viewer's entry.
class FreshViewerRecord : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    const auto fresh = std::make_unique<gifview::ViewerRun>();
    test_run() = *fresh;
  }
};

const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshViewerRecord);
  return true;
}();

}  // namespace

}  // namespace gifview_test

/*
 * Moves the fixture's clock by hand and counts how often the delayed work runs, through the timer,
 * the handle or neither. The counter also records whether each run was on the main thread.
 */
#include "editor/photo/common/HXDispatchAfterCancelable.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/testing/MainQueueFixture.h"

namespace {

class HXDispatchAfterCancelableTest : public MainQueueFixture {
 protected:
  std::function<void()> count() {
    // The block holds a plain pointer to the fixture, so it must not run after the test ends.
    return [this] {
      ++runs_;
      // One run off the main thread leaves this false for good.
      onMain_ = onMain_ && TaskScheduler::shared().isMainThread();
    };
  }
  int runs_ = 0;
  bool onMain_ = true;
};

TEST_F(HXDispatchAfterCancelableTest, CancelledBeforeTheDelayItNeverRuns) {
  auto handle = HXDispatchAfterCancelable(count(), 1);
  advance(0.5);
  HXCancelDispatchAfter(handle);
  advance(1);
  EXPECT_EQ(runs_, 0);
}

TEST_F(HXDispatchAfterCancelableTest, CalledWithNoItRunsOnceAndTheTimerThenDoesNothing) {
  auto handle = HXDispatchAfterCancelable(count(), 1);
  handle(false);
  EXPECT_EQ(runs_, 1) << "on the main thread it runs at once";
  advance(2);
  // The first call emptied the shared work, so these find nothing to run.
  handle(false);
  HXCancelDispatchAfter(handle);
  EXPECT_EQ(runs_, 1);
}

TEST_F(HXDispatchAfterCancelableTest, ItAlwaysRunsOnTheMainThread) {
  auto handle = HXDispatchAfterCancelable(count(), 1);
  std::thread other([handle] { handle(false); });
  other.join();
  EXPECT_EQ(runs_, 0) << "from another thread it goes through the main queue";
  runUntilIdle();
  EXPECT_EQ(runs_, 1);
  // The handle is dropped, but the timer's own copy keeps the work alive.
  HXDispatchAfterCancelable(count(), 0.25);
  advance(0.25);
  EXPECT_EQ(runs_, 2);
  EXPECT_TRUE(onMain_);
  HXCancelDispatchAfter(nullptr);
}

}  // namespace

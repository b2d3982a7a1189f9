#include "platform/foundation/NSOperationQueue.h"

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/NSOperation.h"
#include "platform/testing/MainQueueFixture.h"

namespace {

class NSOperationQueueTest : public MainQueueFixture {
 protected:
  void note(const std::string& what) {
    std::lock_guard lock(mutex_);
    notes_.push_back(what);
  }
  std::vector<std::string> notes() {
    std::lock_guard lock(mutex_);
    return notes_;
  }
  std::mutex mutex_;
  std::vector<std::string> notes_;
};

using Notes = std::vector<std::string>;

TEST_F(NSOperationQueueTest, OneAtATimeRunsInOrderEachWorkBeforeItsCompletion) {
  auto queue = NSOperationQueue::make();
  queue->setMaxConcurrentOperationCount(1);
  for (std::string name : {"a", "b", "c"}) {
    auto op = NSBlockOperation::blockOperationWithBlock([this, name] { note(name); });
    op->setCompletionBlock([this, name] { note(name + " done"); });
    queue->addOperation(op);
  }
  runUntilIdle();
  EXPECT_EQ(notes(), (Notes{"a", "a done", "b", "b done", "c", "c done"}));
  EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(NSOperationQueueTest, ACancelledWaitingOperationSkipsItsWorkAndAClearedCompletionNeverRuns) {
  auto queue = NSOperationQueue::make();
  queue->setMaxConcurrentOperationCount(1);
  DispatchSemaphore gate(0);
  queue->addOperationWithBlock([&gate] { gate.wait(); });  // holds the queue
  auto skipped = NSBlockOperation::blockOperationWithBlock([this] { note("skipped ran"); });
  skipped->setCompletionBlock([this] { note("skipped completion"); });
  auto cleared = NSBlockOperation::blockOperationWithBlock([this] { note("cleared ran"); });
  cleared->setCompletionBlock([this] { note("cleared completion"); });
  queue->addOperation(skipped);
  queue->addOperation(cleared);
  EXPECT_EQ(queue->operations().size(), 3u);
  skipped->cancel();
  cleared->setCompletionBlock(nullptr);
  cleared->cancel();
  gate.signal();
  runUntilIdle();
  EXPECT_EQ(notes(), Notes{"skipped completion"});
  EXPECT_TRUE(skipped->isFinished() && skipped->isCancelled());
  EXPECT_TRUE(queue->operations().empty());
}

TEST_F(NSOperationQueueTest, ASuspendedQueueStartsNothingUntilResumed) {
  auto queue = NSOperationQueue::make();
  queue->setSuspended(true);
  queue->addOperationWithBlock([this] { note("ran"); });
  runUntilIdle();
  EXPECT_EQ(notes(), Notes{});
  EXPECT_TRUE(queue->isSuspended());
  queue->setSuspended(false);
  runUntilIdle();
  EXPECT_EQ(notes(), Notes{"ran"});
}

TEST_F(NSOperationQueueTest, AnOperationIsAddedOnce) {
  auto queue = NSOperationQueue::make();
  auto op = NSBlockOperation::blockOperationWithBlock([this] { note("ran"); });
  queue->addOperation(op);
  queue->addOperation(op);
  runUntilIdle();
  queue->addOperation(op);  // finished
  runUntilIdle();
  EXPECT_EQ(notes(), Notes{"ran"});
}

}  // namespace

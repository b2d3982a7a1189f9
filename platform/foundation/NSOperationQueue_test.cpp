/*
 * Drives the queue with block operations and with a hand-ended asynchronous one, then compares
 * what they noted with the expected order. Blocks and observers append to a shared list through
 * note(), and the tests read a copy through notes() once runUntilIdle() has returned. Where the
 * order matters, a limit or a gate decides what can be running at that moment.
 */
#include "platform/foundation/NSOperationQueue.h"

#include <atomic>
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
    // Blocks run on pool threads while the test thread may read, so both sides take the lock.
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
    // The name is captured by value because the loop variable is gone by the time the block runs.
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
  // With a limit of 1 this block occupies the only place until the gate is signalled, so the next
  // two operations are still waiting when they are cancelled.
  queue->addOperationWithBlock([&gate] { gate.wait(); });  // holds the queue
  auto skipped = NSBlockOperation::blockOperationWithBlock([this] { note("skipped ran"); });
  skipped->setCompletionBlock([this] { note("skipped completion"); });
  auto cleared = NSBlockOperation::blockOperationWithBlock([this] { note("cleared ran"); });
  cleared->setCompletionBlock([this] { note("cleared completion"); });
  queue->addOperation(skipped);
  queue->addOperation(cleared);
  // One operation is running and two are waiting; both kinds count.
  EXPECT_EQ(queue->operations().size(), 3u);
  skipped->cancel();
  cleared->setCompletionBlock(nullptr);
  cleared->cancel();
  gate.signal();
  runUntilIdle();
  // A cancelled operation still finishes and runs its completion, so one note remains from the
  // skipped operation. The cleared one leaves none, since its work was cancelled and its
  // completion removed.
  EXPECT_EQ(notes(), Notes{"skipped completion"});
  EXPECT_TRUE(skipped->isFinished() && skipped->isCancelled());
  EXPECT_TRUE(queue->operations().empty());
}

TEST_F(NSOperationQueueTest, ASuspendedQueueStartsNothingUntilResumed) {
  auto queue = NSOperationQueue::make();
  queue->setSuspended(true);
  queue->addOperationWithBlock([this] { note("ran"); });
  // Going idle here shows that the operation is held by the suspension and is not merely late.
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
  // The second add finds the operation in the waiting or running list, or already finished, and
  // returns without queueing it.
  queue->addOperation(op);
  runUntilIdle();
  queue->addOperation(op);  // finished
  runUntilIdle();
  EXPECT_EQ(notes(), Notes{"ran"});
}

}  // namespace

namespace {
// Begins in start() and ends when the test says, announcing both changes.
class Pending : public NSOperation {
 public:
  bool isAsynchronous() const override { return true; }
  bool isExecuting() const override { return executing_; }
  bool isFinished() const override { return finished_; }
  // Returns with the operation still executing, so the return of start() cannot be what frees its
  // place in the queue.
  void start() override {
    willChangeValueForKey("isExecuting");
    executing_ = true;
    didChangeValueForKey("isExecuting");
  }
  void end() {
    // Both flags change inside the announced step, so the queue and the observers learn of the end
    // from the announcement and not by polling.
    announceEnd([this] {
      executing_ = false;
      finished_ = true;
    });
  }

 private:
  // Atomic because start() sets a flag on a pool thread while the test reads it from its own.
  std::atomic<bool> executing_{false}, finished_{false};
};
}  // namespace

TEST_F(NSOperationQueueTest, AnAsynchronousOperationHoldsItsPlaceUntilItAnnouncesItsEnd) {
  auto queue = NSOperationQueue::make();
  queue->setMaxConcurrentOperationCount(2);
  std::vector<std::shared_ptr<Pending>> ops;
  for (std::string name : {"a", "b", "c"}) {
    auto op = std::make_shared<Pending>();
    op->setCompletionBlock([this, name] { note(name + " done"); });
    op->addObserver([this, name](const std::string& key, bool prior) {
      // Observers are called before and after a change; skipping the prior call leaves one note
      // per finish.
      if (!prior && key == "isFinished") note(name + " finished");
    });
    ops.push_back(op);
    queue->addOperation(op);
  }
  runUntilIdle();
  EXPECT_TRUE(ops[0]->isExecuting() && ops[1]->isExecuting());
  EXPECT_FALSE(ops[2]->isExecuting()) << "the limit is two";
  EXPECT_EQ(queue->operationCount(), 3u);
  // Ending b leaves one running under a limit of 2, so c can start although a, added earlier, goes
  // on.
  ops[1]->end();
  runUntilIdle();
  EXPECT_TRUE(ops[2]->isExecuting());
  ops[0]->end();
  ops[2]->end();
  runUntilIdle();
  EXPECT_EQ(queue->operationCount(), 0u);
  EXPECT_EQ(notes(), (Notes{"b finished", "b done", "a finished", "a done", "c finished", "c done"}));
}

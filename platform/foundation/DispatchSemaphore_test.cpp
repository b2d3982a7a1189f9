/*
 * Each test starts waits, signals or moves the hand-driven clock, and compares the outcomes with
 * exact clock times. Pool waits report through events_, which is touched only on the main thread
 * and so needs no lock. Waits on the main thread are checked by their answer and the clock
 * directly.
 */
#include "platform/foundation/DispatchSemaphore.h"

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/testing/MainQueueFixture.h"

namespace {

// Pool threads wait; the test's main thread moves time. Nothing really sleeps: a test that
// got this wrong would hang or fail, not pass slowly.
class DispatchSemaphoreTest : public MainQueueFixture {
 protected:
  // Waits on a pool thread; the outcome and the clock then are recorded on the main queue.
  void waitOnPool(DispatchSemaphore& semaphore, double timeout, const std::string& name) {
    // The semaphore is captured by reference, so a test must see its waits end before the
    // semaphore leaves scope. The clock is read before the hop to the main queue.
    DispatchQueue::global()->async([this, &semaphore, timeout, name] {
      const bool signalled = semaphore.wait(timeout);
      const std::string line = name + (signalled ? " signalled@" : " timed-out@") + elapsed();
      DispatchQueue::main()->async([this, line] { events_.push_back(line); });
    });
  }
  std::vector<std::string> events_;
};

using Events = std::vector<std::string>;

TEST_F(DispatchSemaphoreTest, PoolWaitTimesOutWhenTheMainThreadAdvancesPastTheDeadline) {
  DispatchSemaphore semaphore;
  waitOnPool(semaphore, 2, "w");
  runUntilIdle();
  EXPECT_EQ(events_, Events{}) << "the waiter is blocked; the system is idle all the same";
  advance(1.5);
  EXPECT_EQ(events_, Events{});
  // The clock goes from 1.5 to 11.5, yet the waiter must read 2.
  advance(10);
  EXPECT_EQ(events_, Events{"w timed-out@2"}) << "the time-out is seen at its deadline";
}

TEST_F(DispatchSemaphoreTest, ASignalBeforeTheDeadlineWins) {
  DispatchSemaphore semaphore;
  waitOnPool(semaphore, 5, "w");
  runUntilIdle();
  advance(1);
  semaphore.signal();
  runUntilIdle();
  EXPECT_EQ(events_, Events{"w signalled@1"});
  // Passing the old deadline at 5 must not add a second outcome.
  advance(10);
  EXPECT_EQ(events_, Events{"w signalled@1"});
}

TEST_F(DispatchSemaphoreTest, TimersAndTimeOutsInterleaveByTime) {
  DispatchSemaphore signalledByTimer, neverSignalled;
  waitOnPool(signalledByTimer, 4, "a");
  waitOnPool(neverSignalled, 2, "b");
  runUntilIdle();
  // b gives up at 2; a, due at 4, is freed by this timer at 3.
  DispatchQueue::main()->asyncAfter(3, [&] {
    events_.push_back("timer@" + elapsed());
    signalledByTimer.signal();
  });
  advance(10);
  EXPECT_EQ(events_, (Events{"b timed-out@2", "timer@3", "a signalled@3"}));
}

TEST_F(DispatchSemaphoreTest, CountsSignalsAndZeroTimeOutDoesNotBlock) {
  DispatchSemaphore semaphore(1);
  // The count is now 2: two waits take one each and the third finds 0. Running until idle between
  // them fixes their order.
  semaphore.signal();
  waitOnPool(semaphore, 0, "first");
  runUntilIdle();
  waitOnPool(semaphore, 0, "second");
  runUntilIdle();
  waitOnPool(semaphore, 0, "third");
  runUntilIdle();
  EXPECT_EQ(events_, (Events{"first signalled@0", "second signalled@0", "third timed-out@0"}));
}

TEST_F(DispatchSemaphoreTest, AMainThreadWaitNothingCanEndMovesTheClockToItsDeadline) {
  DispatchSemaphore semaphore;
  EXPECT_FALSE(semaphore.wait(3));
  EXPECT_EQ(elapsed(), "3");
  // The signal is kept in the count, so the next wait takes it at once and the clock stays at 3
  // instead of reaching 6.
  semaphore.signal();
  EXPECT_TRUE(semaphore.wait(3));
  EXPECT_EQ(elapsed(), "3");
}

TEST_F(DispatchSemaphoreTest, AMainThreadWaitEndsWhenPoolWorkSignals) {
  DispatchSemaphore semaphore;
  DispatchQueue::global()->async([&] { semaphore.signal(); });
  EXPECT_TRUE(semaphore.wait(DispatchSemaphore::kForever));
  EXPECT_EQ(elapsed(), "0");
}

}  // namespace

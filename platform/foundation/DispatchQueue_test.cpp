/*
 * Checks order, exclusion and waiting for the main, serial and global queues. Tasks record what
 * they saw in a trace, counters or flags, and the test reads these after runUntilIdle or advance
 * has returned, when the posted work is done. Most locals are captured by reference, so a test
 * must not return while its tasks can still run.
 */
#include "platform/foundation/DispatchQueue.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/MainQueueFixture.h"

namespace {

using DispatchQueueTest = MainQueueFixture;

// What ran, as one text, in order of running.
class Trace {
 public:
  // Locked because main-queue and pool tasks may add to the same trace.
  void add(const std::string& what) {
    std::lock_guard lock(mutex_);
    text_ += text_.empty() ? what : " " + what;
  }
  std::string text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// "what@T", T the seconds on the clock since `start`.
std::string at(const std::string& what, double start) {
  // Shows the clock's time while the task runs, so a trace proves when it ran as well as its
  // order.
  return what + "@" + MainQueueFixture::secondsText(Clock::now() - start);
}

TEST_F(DispatchQueueTest, MainQueueRunsFirstInFirstOutOnTheMainThread) {
  Trace trace;
  auto main = DispatchQueue::main();
  bool allOnMain = true;
  for (int i = 0; i < 5; ++i) {
    main->async([&, i] {
      allOnMain = allOnMain && RunLoop::main().isMainThread();
      trace.add(std::to_string(i));
      // Posted while tasks 2 to 4 are already waiting, so it must come after 4.
      if (i == 1) main->async([&] { trace.add("posted-by-1"); });  // behind what was queued before
    });
  }
  EXPECT_EQ(trace.text(), "") << "nothing runs before the run loop does";
  runUntilIdle();
  EXPECT_EQ(trace.text(), "0 1 2 3 4 posted-by-1");
  EXPECT_TRUE(allOnMain);
}

TEST_F(DispatchQueueTest, SerialQueueRunsOneTaskAtATimeAndEachSeesItsPredecessorsWrites) {
  auto queue = DispatchQueue::serial("test.serial");
  constexpr int kThreads = 4, kPerThread = 250;
  int counter = 0;                    // plain int: only the queue's tasks touch it
  // Starts at -1 so that each poster's first task, number 0, finds its predecessor to be i - 1.
  std::vector<int> lastSeen(kThreads, -1);
  std::atomic<int> inside{0};
  bool overlapped = false, outOfOrder = false;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        queue->async([&, t, i] {
          // fetch_add gives the count before adding, so anything but 0 means another task is still
          // inside.
          if (inside.fetch_add(1) != 0) overlapped = true;
          if (lastSeen[t] != i - 1) outOfOrder = true;  // this poster's order is kept
          lastSeen[t] = i;
          ++counter;  // a write not seen by the next task would be lost
          inside.fetch_sub(1);
        });
      }
    });
  }
  // Once the posters have ended, all 4 x 250 = 1000 tasks are in the queue's hands, and running
  // until idle covers every one.
  for (auto& p : posters) p.join();
  runUntilIdle();
  EXPECT_EQ(counter, kThreads * kPerThread);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(outOfOrder);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(lastSeen[t], kPerThread - 1);
}

TEST_F(DispatchQueueTest, SerialQueueKeepsPostingOrderOfOnePoster) {
  auto queue = DispatchQueue::serial("test.order");
  std::vector<int> order;
  // The vector needs no lock because the queue runs its tasks one after another.
  for (int i = 0; i < 500; ++i) queue->async([&order, i] { order.push_back(i); });
  runUntilIdle();
  ASSERT_EQ(order.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(order[i], i);
}

TEST_F(DispatchQueueTest, GlobalWorkAndWhatItPostsFinishBeforeRunUntilIdleReturns) {
  std::atomic<int> done{0};
  std::atomic<unsigned> checksum{0};
  // A plain int will do: it is changed only by tasks on the main queue and read by the test on the
  // main thread.
  int mainAnswers = 0;
  for (int i = 0; i < 64; ++i) {
    DispatchQueue::global()->async([&] {
      unsigned sum = 0;
      for (unsigned k = 0; k < 100000; ++k) sum += k * k;  // some real work, so tasks overlap the check
      DispatchQueue::global()->async([&, sum] {
        checksum += sum;
        ++done;
        // The third link of a chain from pool to pool to main. runUntilIdle must keep going after
        // the first pool tasks end, or some of the 64 answers would be missing.
        DispatchQueue::main()->async([&] { ++mainAnswers; });
      });
    });
  }
  runUntilIdle();
  EXPECT_EQ(done.load(), 64);
  EXPECT_NE(checksum.load(), 0u);
  EXPECT_EQ(mainAnswers, 64);
}

TEST_F(DispatchQueueTest, GlobalQueueRunsTasksAtTheSameTime) {
  // Two tasks that each wait for the other finish only if they run side by side.
  DispatchSemaphore aReady, bReady;
  std::atomic<int> met{0};
  DispatchQueue::global()->async([&] {
    aReady.signal();
    // Counted only when the wait succeeds, so a wait that gave up would leave the total below 2.
    if (bReady.wait()) ++met;
  });
  DispatchQueue::global()->async([&] {
    bReady.signal();
    if (aReady.wait()) ++met;
  });
  runUntilIdle();
  EXPECT_EQ(met.load(), 2);
}

TEST_F(DispatchQueueTest, DelayedWorkRunsInDueTimeOrderTiesInPostingOrder) {
  Trace trace;
  auto main = DispatchQueue::main();
  const double start = Clock::now();
  main->asyncAfter(3, [&, start] { trace.add(at("c", start)); });
  main->asyncAfter(1, [&, start] { trace.add(at("a", start)); });
  main->asyncAfter(2, [&, start] { trace.add(at("b1", start)); });
  main->asyncAfter(2, [&, start] { trace.add(at("b2", start)); });
  main->asyncAfter(2, [&, start] {
    trace.add(at("b3", start));
    // Posted when the clock stands at 2, so it is due at 2.5 although c was scheduled long before
    // it.
    main->asyncAfter(0.5, [&, start] { trace.add(at("from-b3", start)); });  // due 2.5: before c
  });
  main->asyncAfter(-4, [&, start] { trace.add(at("now", start)); });  // a negative delay is no delay
  runUntilIdle();
  EXPECT_EQ(trace.text(), at("now", start)) << "only due work runs without advancing";
  // Stops at 1.5, between a and the three tasks due at 2. The next advance passes all the
  // remaining due times in one call, yet each task still sees its own time on the clock.
  advance(1.5);
  advance(10);
  EXPECT_EQ(trace.text(), "now@0 a@1 b1@2 b2@2 b3@2 from-b3@2.5 c@3");
  // 1.5 + 10: the clock ends where it was told to, not at the last task's due time.
  EXPECT_DOUBLE_EQ(Clock::now(), start + 11.5);
}

TEST_F(DispatchQueueTest, DelayedWorkOnOtherQueuesIsDoneWhenAdvanceReturns) {
  std::atomic<int> ran{0};
  auto serial = DispatchQueue::serial("test.after");
  DispatchQueue::global()->asyncAfter(1, [&] { ++ran; });
  serial->asyncAfter(2, [&] { ++ran; });
  advance(0.5);
  EXPECT_EQ(ran.load(), 0);
  // The clock now stands at 2.5, past both due times. No runUntilIdle follows, so advance itself
  // must wait for the pool and the serial queue.
  advance(2);
  EXPECT_EQ(ran.load(), 2);
}

TEST_F(DispatchQueueTest, SyncToTheMainQueueFromAPoolThreadWaitsForTheTask) {
  Trace trace;
  bool ranOnMain = false;
  // Sync is called from a pool thread, which makes it post the task and wait; "after" may appear
  // only once the main thread has run it.
  DispatchQueue::global()->async([&] {
    trace.add("before");
    DispatchQueue::main()->sync([&] {
      ranOnMain = RunLoop::main().isMainThread();
      trace.add("on-main");
    });
    trace.add("after");
  });
  runUntilIdle();
  EXPECT_EQ(trace.text(), "before on-main after");
  EXPECT_TRUE(ranOnMain);

  // From the main thread itself it runs inline.
  DispatchQueue::main()->sync([&] { trace.add("inline"); });
  // Read without running the main queue again, so the task must have run inside the sync call.
  EXPECT_EQ(trace.text(), "before on-main after inline");
}

TEST_F(DispatchQueueTest, SyncReturnsEvenWhenTheTaskThrows) {
  std::atomic<bool> returned{false};
  DispatchQueue::global()->async([&] {
    // Called from a pool thread so that the task takes the guarded path; the exception stays on
    // the main thread's side and the waiter goes on to set the flag.
    DispatchQueue::main()->sync([] { throw std::runtime_error("boom"); });
    returned = true;
  });
  runUntilIdle();
  EXPECT_TRUE(returned.load());
}

}  // namespace

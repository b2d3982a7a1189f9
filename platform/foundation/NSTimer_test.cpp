/*
 * Checks timers on the fixture's hand-driven clock. Each test schedules timers whose blocks append
 * a name and the elapsed seconds to fired_, moves the clock with advance(), and compares the whole
 * list, so a missing, extra, late or misordered firing fails it.
 */
#include "platform/foundation/NSTimer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/testing/MainQueueFixture.h"

namespace {

class NSTimerTest : public MainQueueFixture {
 protected:
  // Records "name@seconds-since-start".
  std::function<void(NSTimer&)> record(std::string name) {
    return [this, name](NSTimer&) { fired_.push_back(name + "@" + elapsed()); };
  }
  std::vector<std::string> fired_;
};

using Fired = std::vector<std::string>;

TEST_F(NSTimerTest, TimersAndDelayedWorkFireInDueTimeOrderTiesInPostingOrder) {
  auto repeating = NSTimer::scheduledTimerWithTimeInterval(1.5, true, record("r"));
  auto once = NSTimer::scheduledTimerWithTimeInterval(3, false, record("once"));
  DispatchQueue::main()->asyncAfter(3, [this] { fired_.push_back("after@" + elapsed()); });
  auto tie = NSTimer::scheduledTimerWithTimeInterval(3, false, record("tie"));
  // Runs queued work with the clock still at 0, to show that scheduling alone fires nothing.
  runUntilIdle();
  EXPECT_EQ(fired_, Fired{});
  advance(2);
  EXPECT_EQ(fired_, Fired{"r@1.5"});
  // Moves the clock from 2 to 5, past the repeats at 3 and 4.5 but short of the one at 6.
  advance(3);
  // The repeating timer was set again when it fired at 1.5, so at 3 it comes last.
  EXPECT_EQ(fired_, (Fired{"r@1.5", "once@3", "after@3", "tie@3", "r@3", "r@4.5"}));
  EXPECT_FALSE(once->isValid()) << "a timer that does not repeat is done once fired";
  EXPECT_TRUE(repeating->isValid());
  repeating->invalidate();
}

TEST_F(NSTimerTest, InvalidatedTimersDoNotFire) {
  auto cancelled = NSTimer::scheduledTimerWithTimeInterval(1, false, record("cancelled"));
  auto repeating = NSTimer::scheduledTimerWithTimeInterval(1, true, record("r"));
  cancelled->invalidate();
  EXPECT_FALSE(cancelled->isValid());
  advance(2.5);
  repeating->invalidate();
  // The clock passes 3 through 12, where the repeating timer would have fired again.
  advance(10);
  EXPECT_EQ(fired_, (Fired{"r@1", "r@2"}));
}

TEST_F(NSTimerTest, RepeatingTimerCanInvalidateItselfFromItsBlock) {
  auto count = std::make_shared<int>(0);
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [this, count](NSTimer& t) {
    if (++*count == 3) t.invalidate();
    fired_.push_back("tick" + std::to_string(*count) + "@" + elapsed());  // the block's state outlives invalidate
  });
  advance(10);
  EXPECT_EQ(fired_, (Fired{"tick1@1", "tick2@2", "tick3@3"}));
  EXPECT_FALSE(timer->isValid());
}

TEST_F(NSTimerTest, TheRunLoopKeepsAScheduledTimerAlive) {
  // The returned pointer dies with this statement, so weak can still be live just because the run
  // loop owns the timer.
  std::weak_ptr<NSTimer> weak = NSTimer::scheduledTimerWithTimeInterval(1, false, record("unowned"));
  EXPECT_FALSE(weak.expired());
  advance(1);
  EXPECT_EQ(fired_, Fired{"unowned@1"});
}

}  // namespace

/*
 * Checks that a notify block waits for the last leave, and that a group with nothing in flight
 * posts at once.
 */
#include "platform/foundation/DispatchGroup.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/testing/MainQueueFixture.h"

class DispatchGroupTest : public MainQueueFixture {};

TEST_F(DispatchGroupTest, NotifiesOnceTheLastEntryLeaves) {
  DispatchGroup group;
  std::vector<std::string> events;
  group.enter();
  group.enter();
  group.notify(DispatchQueue::main(), [&] { events.push_back("notified"); });
  group.leave();
  runUntilIdle();
  // One of two entries is still open.
  EXPECT_TRUE(events.empty());
  group.leave();
  group.leave();  // unmatched: ignored
  runUntilIdle();
  EXPECT_EQ(events, std::vector<std::string>{"notified"});
  // The extra leave did not take the count below zero, so this block finds it at zero and is
  // posted straight away.
  group.notify(DispatchQueue::main(), [&] { events.push_back("empty"); });
  runUntilIdle();
  EXPECT_EQ(events.back(), "empty");
}

/*
 * Drives a notification center of its own, not the shared default one, and compares the log of
 * what its observers heard. The blocks from record() append to heard_ in the order they run, so
 * comparing the whole vector checks both who was called and in which order.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Sender : public NSObject {};

class NSNotificationCenterTest : public ::testing::Test {
 protected:
  // An observer block that records "<who>:<name>".
  NSNotificationCenter::Block record(const std::string& who) {
    // The block captures the fixture, so it must not run after the test object is gone; center_
    // belongs to the same fixture.
    return [this, who](const NSNotification& n) { heard_.push_back(who + ":" + n.name); };
  }
  NSNotificationCenter center_;
  std::vector<std::string> heard_;
  // Only the addresses serve as owners. The equal values are irrelevant, since separate members
  // have distinct addresses.
  const int ownerA_ = 0, ownerB_ = 0, ownerC_ = 0;
};

using Heard = std::vector<std::string>;

TEST_F(NSNotificationCenterTest, ObserversRunInTheOrderTheyWereAdded) {
  center_.addObserver(&ownerB_, "ping", record("b"));
  center_.addObserver(&ownerA_, "ping", record("a"));
  center_.addObserver(&ownerC_, "pong", record("c"));
  // A second registration by the same owner for the same name is a separate entry, and both run.
  center_.addObserver(&ownerA_, "ping", record("a2"));
  center_.postNotificationName("ping");
  center_.postNotificationName("pong");
  center_.postNotificationName("nobody");
  EXPECT_EQ(heard_, (Heard{"b:ping", "a:ping", "a2:ping", "c:pong"}));
}

TEST_F(NSNotificationCenterTest, AnObjectFilterPassesOnlyThatSender) {
  auto sender = std::make_shared<Sender>(), other = std::make_shared<Sender>();
  center_.addObserver(&ownerA_, "n", record("any"));
  center_.addObserver(&ownerB_, "n", record("sender"), sender);
  struct Case {
    const char* label;
    std::shared_ptr<NSObject> object;
    Heard heard;
  };
  const Case cases[] = {
      {"the sender", sender, {"any:n", "sender:n"}},
      {"another sender", other, {"any:n"}},
      {"no sender", nullptr, {"any:n"}},
  };
  for (const auto& c : cases) {
    // The observers stay registered across rows, so only the log has to be reset.
    heard_.clear();
    center_.postNotificationName("n", c.object);
    EXPECT_EQ(heard_, c.heard) << c.label;
  }
}

TEST_F(NSNotificationCenterTest, AFilterOnASenderThatIsGoneMatchesNothing) {
  auto sender = std::make_shared<Sender>();
  center_.addObserver(&ownerA_, "n", record("sender"), sender);
  // The center holds the sender weakly, so this destroys it and leaves a filter that neither a
  // senderless post nor a new sender may satisfy.
  sender.reset();
  center_.postNotificationName("n");
  center_.postNotificationName("n", std::make_shared<Sender>());
  EXPECT_EQ(heard_, Heard{});
}

TEST_F(NSNotificationCenterTest, RemovingByOwnerOrByOwnerAndName) {
  center_.addObserver(&ownerA_, "x", record("a"));
  center_.addObserver(&ownerA_, "y", record("a"));
  center_.addObserver(&ownerB_, "x", record("b"));
  center_.addObserver(&ownerB_, "y", record("b"));

  // Removes one of owner B's two names; the other must survive, as must owner A's "x".
  center_.removeObserver(&ownerB_, "x");
  EXPECT_FALSE(center_.hasObserver(&ownerB_, "x"));
  EXPECT_TRUE(center_.hasObserver(&ownerB_, "y"));
  center_.postNotificationName("x");
  center_.postNotificationName("y");
  EXPECT_EQ(heard_, (Heard{"a:x", "a:y", "b:y"}));

  heard_.clear();
  center_.removeObserver(&ownerA_);
  EXPECT_FALSE(center_.hasObserver(&ownerA_, "x"));
  EXPECT_FALSE(center_.hasObserver(&ownerA_, "y"));
  center_.postNotificationName("x");
  center_.postNotificationName("y");
  EXPECT_EQ(heard_, Heard{"b:y"});
}

TEST_F(NSNotificationCenterTest, ChangesDuringAPostTakeEffectFromTheNextPost) {
  // The first observer removes the second and adds a third while the post is under way. The post
  // has already picked a and b, so b still runs and c has to wait.
  center_.addObserver(&ownerA_, "n", [this](const NSNotification& n) {
    heard_.push_back("a:" + n.name);
    center_.removeObserver(&ownerB_);
    center_.addObserver(&ownerC_, "n", record("c"));
  });
  center_.addObserver(&ownerB_, "n", record("b"));
  center_.postNotificationName("n");
  EXPECT_EQ(heard_, (Heard{"a:n", "b:n"}));
  heard_.clear();
  // Without this removal the next post would run the first block again and log "a:n" as well.
  center_.removeObserver(&ownerA_);
  center_.postNotificationName("n");
  EXPECT_EQ(heard_, Heard{"c:n"});
}

TEST_F(NSNotificationCenterTest, UserInfoReachesTheObserver) {
  struct Payload {
    int value;
  };
  int seen = 0;
  center_.addObserver(&ownerA_, "n", [&](const NSNotification& n) {
    // The pointer form of any_cast gives null for another type instead of throwing, so a mismatch
    // would leave seen at 0.
    if (auto* p = std::any_cast<Payload>(&n.userInfo)) seen = p->value;
  });
  center_.postNotificationName("n", nullptr, Payload{42});
  EXPECT_EQ(seen, 42);
}

}  // namespace

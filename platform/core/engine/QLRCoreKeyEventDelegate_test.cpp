// A window's key handlers: asked in order until one consumes, each added once, held weakly.
#include "platform/core/engine/QLRCoreKeyEventDelegate.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {
// A handler with a fixed answer that counts its calls, so a test can tell being asked from
// consuming.
struct Handler : QLRCoreKeyEventHandler {
  explicit Handler(bool consumes) : consumes(consumes) {}
  bool canHandleKeyEvent(const std::string&) override { return consumes; }
  bool handleKeyEvent(int64_t, const nlohmann::json&) override {
    ++asked;
    return consumes;
  }
  void handleWebviewLoaded() override { ++loads; }
  bool consumes;
  int asked = 0, loads = 0;
};

TEST(QLRCoreKeyEventDelegateTest, TheFirstHandlerThatConsumesEndsTheAsking) {
  QLRCoreKeyEventDelegate delegate;
  auto passes = std::make_shared<Handler>(false), consumes = std::make_shared<Handler>(true),
       after = std::make_shared<Handler>(true);
  delegate.addDelegate(passes);
  delegate.addDelegate(consumes);
  delegate.addDelegate(passes);  // once
  delegate.addDelegate(after);
  // Four adds but three entries, as the second add of the same handler changes nothing.
  EXPECT_EQ(delegate.count(), 3u);
  EXPECT_TRUE(delegate.handleKeyEvent(QLRCoreKeyTypeBack, nlohmann::json::array()));
  EXPECT_EQ(passes->asked, 1);
  EXPECT_EQ(consumes->asked, 1);
  // The second handler returned true, so the loop stopped before reaching this one.
  EXPECT_EQ(after->asked, 0);
  delegate.handleWebviewLoaded();
  // Loading has no consumer: each handler hears it once, giving 1 + 1 + 1, even the one the key
  // never reached.
  EXPECT_EQ(passes->loads + consumes->loads + after->loads, 3);
}

TEST(QLRCoreKeyEventDelegateTest, GoneAndRemovedHandlersAreNotAsked) {
  QLRCoreKeyEventDelegate delegate;
  auto kept = std::make_shared<Handler>(false);
  auto gone = std::make_shared<Handler>(true);
  delegate.addDelegate(gone);
  delegate.addDelegate(kept);
  // Drops the only strong reference, so the delegate's weak entry expires without a removeDelegate
  // call.
  gone.reset();
  EXPECT_FALSE(delegate.handleKeyEvent(QLRCoreKeyTypeBack, nlohmann::json::array()));
  EXPECT_EQ(delegate.count(), 1u);
  delegate.removeDelegate(kept.get());
  EXPECT_FALSE(delegate.handleKeyEvent(QLRCoreKeyTypeBack, nlohmann::json::array()));
  // The one call came from the first key event; by the second the list was empty and the answer
  // was false.
  EXPECT_EQ(kept->asked, 1);
}
}  // namespace

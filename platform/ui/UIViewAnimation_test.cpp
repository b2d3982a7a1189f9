/*
 * Checks the animation engine through UIView's public animation calls, on a clock that moves only
 * when a test advances it. The tests compare the model value, which jumps at once, with
 * presentation(), which travels, and count completions to show that a block reports once. Exact
 * comparisons are used where the engine returns a stored value, and tolerances where it
 * interpolates.
 */
#include "platform/ui/UIViewAnimation.h"

#include <gtest/gtest.h>

#include "platform/ui/UIKitFixture.h"

namespace {
class UIViewAnimationTest : public UIKitFixture {};
}  // namespace

TEST_F(UIViewAnimationTest, ModelJumpsPresentationMovesCompletionRunsOnce) {
  auto v = addView(CGRectMake(0, 0, 100, 100));
  int completions = 0;
  bool finishedFlag = false;
  UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] {
    v->setFrame(CGRectMake(100, 0, 100, 100));
    v->setAlpha(0);
  }, [&](bool finished) {
    ++completions;
    finishedFlag = finished;
  });
  EXPECT_EQ(v->frame().origin.x, 100);  // the model is the end state at once
  EXPECT_EQ(v->alpha(), 0);
  advance(0.5);
  EXPECT_NEAR(v->presentation().center.x, 100, 1e-9);  // half way from 50 to 150
  EXPECT_NEAR(v->presentation().alpha, 0.5, 1e-9);
  // Position and opacity: the frame moved without changing size, so bounds adds no key.
  EXPECT_EQ(v->layer()->animationKeys().size(), 2u);
  EXPECT_EQ(completions, 0);
  advance(0.5);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(finishedFlag);
  EXPECT_NEAR(v->presentation().center.x, 150, 1e-9);
  EXPECT_TRUE(v->layer()->animationKeys().empty());
  // Well past the end, to show that the completion doesn't run a second time.
  advance(5);
  EXPECT_EQ(completions, 1);
}

TEST_F(UIViewAnimationTest, DelayKeepsTheStartValueAndNothingChangedStillCompletes) {
  auto v = addView(CGRectMake(0, 0, 10, 10));
  int completions = 0;
  UIView::animateWithDuration(0.2, 0.3, UIViewAnimationOptionCurveLinear, [&] { v->setAlpha(0.5); },
                              [&](bool) { ++completions; });
  // Still inside the 0.3 s delay, so the start value shows.
  advance(0.2);
  EXPECT_EQ(v->presentation().alpha, 1);
  // Reaches 0.5 s in total, which is the delay plus the duration.
  advance(0.3);
  EXPECT_EQ(completions, 1);
  UIView::animateWithDuration(1, [] {}, [&](bool) { ++completions; });
  runUntilIdle();
  EXPECT_EQ(completions, 2);  // nothing to animate: completes on the next turn
}

TEST_F(UIViewAnimationTest, RemovingAnimationsCompletesUnfinished) {
  auto v = addView(CGRectMake(0, 0, 10, 10));
  std::vector<bool> results;
  UIView::animateWithDuration(1, [&] { v->setAlpha(0); }, [&](bool f) { results.push_back(f); });
  advance(0.1);
  v->layer()->removeAllAnimations();
  // The completion has run inside the removal call itself, because no other entry of the block was
  // left.
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(v->presentation().alpha, 0);
  // Passes the block's original end, where the cancelled timer must not report again.
  advance(2);
  EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(UIViewAnimationTest, SpringAndKeyframesEndAtTheirTargets) {
  auto v = addView(CGRectMake(0, 0, 10, 10));
  int done = 0;
  UIView::animateWithDuration(0.5, 0, 0.5, 0, 0, [&] { v->setCenter({200, 5}); }, [&](bool) { ++done; });
  advance(0.25);
  // With damping 0.5 the spring's factor halfway is about 1.002, slightly past the target, so the
  // check asks only that the view has left its start at 5.
  EXPECT_GT(v->presentation().center.x, 5);
  advance(0.25);
  // Exact, since an ended animation returns the model and not an interpolated value.
  EXPECT_EQ(v->presentation().center.x, 200);
  UIView::animateKeyframesWithDuration(1, 0, 0, [&] {
    UIView::addKeyframeWithRelativeStartTime(0, 0.5, [&] { v->setAlpha(0.5); });
    UIView::addKeyframeWithRelativeStartTime(0.5, 0.5, [&] { v->setTransform(CGAffineTransformMakeScale(2, 2)); });
  }, [&](bool) { ++done; });
  advance(0.25);
  // A quarter of the way through the block is the middle of the first slice, where ease in-out
  // gives 0.5: alpha is halfway from 1 to 0.5. The second slice hasn't begun, so the transform is
  // still the identity.
  EXPECT_NEAR(v->presentation().alpha, 0.75, 1e-9);
  EXPECT_EQ(v->presentation().transform, CGAffineTransformIdentity);
  advance(0.5);
  EXPECT_EQ(v->presentation().alpha, 0.5);
  EXPECT_NEAR(v->presentation().transform.a, 1.5, 1e-9);
  advance(0.25);
  EXPECT_EQ(done, 2);
  bool ran = false;
  UIView::transitionWithView(v, 0.4, UIViewAnimationOptionTransitionCrossDissolve, [&] { v->setAlpha(1); },
                             [&](bool) { ran = true; });
  // The new alpha shows at once, yet the completion still waits out the 0.4 s.
  EXPECT_EQ(v->presentation().alpha, 1);
  advance(0.39);
  EXPECT_FALSE(ran);
  advance(0.02);  // past the end: 0.39 + 0.01 may fall an ulp short of 0.4, as the clock goes on from earlier tests
  EXPECT_TRUE(ran);
}

TEST_F(UIViewAnimationTest, WithoutAnimationChangesAtOnce) {
  auto v = addView(CGRectMake(0, 0, 10, 10));
  UIView::animateWithDuration(1, [&] { UIView::performWithoutAnimation([&] { v->setAlpha(0.2); }); });
  EXPECT_EQ(v->presentation().alpha, 0.2);
  const int before = UIView::animationBlocksCommitted();
  UIView::beginAnimations();
  v->setAlpha(1);
  UIView::commitAnimations();
  EXPECT_EQ(UIView::animationBlocksCommitted(), before + 1);
  // No time has passed since the commit, so the presentation is still at the start value of 0.2.
  EXPECT_LT(v->presentation().alpha, 1);
  // Timing's default duration is 0.2.
  advance(0.2);
  EXPECT_EQ(v->presentation().alpha, 1);
}

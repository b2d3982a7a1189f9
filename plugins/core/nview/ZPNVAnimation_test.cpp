// Transitions between two views on the hand-driven clock: options, durations, end frames,
// the dimming of pops and the undoing.
#include "plugins/core/nview/ZPNVAnimation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIView.h"
#include "plugins/core/nview/RectText.h"

using nlohmann::json;

namespace {
// The x origins differ, 0 and 10, so a view restored to the other one's frame would be noticed.
const CGRect kBottom = CGRectMake(0, 0, 100, 200);
const CGRect kTop = CGRectMake(10, 0, 100, 200);

class ZPNVAnimationTest : public UIKitFixture {
 protected:
  // Starts a transition and counts its completions, noting when the last one ran.
  std::shared_ptr<ZPNVAnimation> begin(std::shared_ptr<UIView> top, std::shared_ptr<UIView> bottom,
                                       const json& options) {
    // Read before the call, because beginAnimationView starts the animation at once.
    startedAt = TaskScheduler::shared().now();
    return ZPNVAnimation::beginAnimationView(std::move(top), std::move(bottom),
                                             ZPNVAnimationOptions::optionsWithJSON(options),
                                             [this](const std::shared_ptr<ZPNVAnimation>&) {
                                               ++completions;
                                               ranFor = TaskScheduler::shared().now() - startedAt;
                                             });
  }
  // -1 is no possible running time, so it shows that no completion has run yet.
  double startedAt = 0, ranFor = -1;
  int completions = 0;
};
}  // namespace

TEST(ZPNVAnimationOptionsTest, TypesIgnoreCaseAndDurationsAreMilliseconds) {
  struct Case {
    json value;
    int64_t type;
    double duration;
  };
  // The last row has the wrong JSON kind for both values, a number as type and text as duration,
  // and each falls back to its default.
  const Case cases[] = {
      {"pop-out", 0, 0.3},  // not a dictionary
      {json::object(), 0, 0.3},
      {{{"type", "POP-OUT"}}, 1, 0.3},
      {{{"type", "Slide-In-Right"}}, 2, 0.3},
      {{{"type", "slide-out-right"}, {"duration", 500}}, 3, 0.5},
      {{{"type", "pop-in"}, {"duration", 120.5}}, 0, 0.1205},
      {{{"type", "zoom-fade"}}, 0, 0.3},  // unknown words pop in
      {{{"type", 2}, {"duration", "500"}}, 0, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    auto options = ZPNVAnimationOptions::optionsWithJSON(c.value);
    EXPECT_EQ(options.type, c.type);
    EXPECT_DOUBLE_EQ(options.duration, c.duration);
  }
}

TEST_F(ZPNVAnimationTest, DurationsPerTypeOnTheClock) {
  struct Case {
    json options;
    bool withTop;
    double seconds;
  };
  // Widened from float just as the animation code does it. A plain double 0.08 would differ by
  // about 1.8e-9, far more than the 1e-12 allowed below.
  const double shortening = static_cast<double>(0.08f);  // 0.0799999982
  // The two 500 ms slide-in rows differ only in having a top view, which must not change the
  // length.
  const Case cases[] = {
      {json::object(), true, 0.3},
      {{{"duration", 500}}, true, 0.5},
      {{{"type", "pop-out"}, {"duration", 500}}, true, 0.5},
      {{{"type", "slide-out-right"}}, false, 0.3},
      {{{"type", "slide-in-right"}}, false, 0.3 - shortening},
      {{{"type", "slide-in-right"}, {"duration", 500}}, false, 0.5 - shortening},
      {{{"type", "slide-in-right"}, {"duration", 500}}, true, 0.5 - shortening},
      {{{"duration", 500}}, false, 0.5 - shortening},  // a pop without a second view slides in
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump() + (c.withTop ? " with top" : " alone"));
    completions = 0;
    auto bottom = addView(kBottom);
    auto top = c.withTop ? addView(kTop) : nullptr;
    auto animation = begin(top, bottom, c.options);
    // Stops one microsecond before the expected end, so a transition that is too short shows up as
    // an early completion; the next step goes well past the end.
    advance(c.seconds - 1e-6);
    EXPECT_EQ(completions, 0);
    advance(1);
    EXPECT_EQ(completions, 1);
    // Relies on the clock standing at the animation's due time when the completion runs. If it had
    // already jumped to the end of the step, ranFor would be about a second too long.
    EXPECT_NEAR(ranFor, c.seconds, 1e-12);  // tells 0.42 from 0.4200000018
    animation->clearAnimation();
  }
}

TEST_F(ZPNVAnimationTest, EndFramesPerType) {
  struct Case {
    const char* type;
    bool withTop;
    const char* bottomMidway;  // the model while the animation runs
    const char* bottomEnd;
    const char* topEnd;
  };
  // The bottom view is 100 wide, so a quarter is 25. Only the pop in has different midway and end
  // values: it animates to x -25, then finish moves the view to -100.
  const Case cases[] = {
      {"slide-in-right", false, "0,0 100x200", "0,0 100x200", ""},
      {"slide-out-right", false, "100,0 100x200", "100,0 100x200", ""},
      {"pop-out", false, "100,0 100x200", "100,0 100x200", ""},  // slides out
      {"pop-in", true, "-25,0 100x200", "-100,0 100x200", "10,0 100x200"},
      {"pop-out", true, "0,0 100x200", "0,0 100x200", "10,0 100x200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.withTop ? " with top" : " alone"));
    auto bottom = addView(kBottom);
    auto top = c.withTop ? addView(kTop) : nullptr;
    auto animation = begin(top, bottom, {{"type", c.type}});
    // The record holds the frame from before the start shift, although a slide in or a pop out has
    // already moved the view by now.
    EXPECT_EQ(rectText(animation->finallyBVRect()), rectText(kBottom));
    // Every row is still running at 0.1 s: the shortest, the slide in, takes about 0.22 s.
    advance(0.1);
    EXPECT_EQ(rectText(bottom->frame()), c.bottomMidway);
    advance(1);
    EXPECT_GT(completions, 0);
    EXPECT_EQ(rectText(bottom->frame()), c.bottomEnd);
    if (top) {
      EXPECT_EQ(rectText(top->frame()), c.topEnd);
    }
    animation->clearAnimation();
    completions = 0;
  }
}

TEST_F(ZPNVAnimationTest, PopOutMovesTheTopViewToTheBottomViewsRightEdgeThenBack) {
  auto bottom = addView(kBottom);
  auto top = addView(kTop);
  // The returned object is dropped on purpose: the end callback keeps it alive, and the last two
  // checks need its finish to run.
  begin(top, bottom, {{"type", "pop-out"}});
  // Starts a quarter to the left, dimmed, and comes back while the top view leaves.
  EXPECT_NEAR(bottom->presentation().center.x, 50 - 25, 1e-9);
  advance(0.15);
  EXPECT_EQ(rectText(top->frame()), "100,0 100x200");
  // On screen the centre is still between its start, 10 + 50 = 60, and its end, 100 + 50 = 150,
  // while the frame above already holds the end value.
  EXPECT_GT(top->presentation().center.x, 60);
  EXPECT_LT(top->presentation().center.x, 150);
  // 0.35 s in all is past the 0.3 s run, so finish has put the top view back at x 10.
  advance(0.2);
  EXPECT_EQ(rectText(top->frame()), "10,0 100x200");
  EXPECT_TRUE(bottom->subviews().empty());  // no dimming left once uncovered
}

TEST_F(ZPNVAnimationTest, PopInDimsTheBottomViewUntilCleared) {
  auto bottom = addView(kBottom);
  auto top = addView(kTop);
  auto animation = begin(top, bottom, json::object());
  auto dim = animation->TEST_dimmingView();
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->superview(), bottom);
  EXPECT_EQ(rectText(dim->frame()), "0,0 100x200");
  // The resting centre is 10 + 50 = 60, and the start shift adds the full width of 100.
  EXPECT_NEAR(top->presentation().center.x, 60 + 100, 1e-9);  // starts off to the right
  EXPECT_NEAR(dim->presentation().alpha, 0, 1e-9);
  advance(0.3);
  EXPECT_EQ(dim->alpha(), 0.2);
  // The dimming outlasts the end of a pop in, since finish removes it only for a pop out.
  EXPECT_EQ(bottom->subviews().size(), 1u);
  animation->clearAnimation();
  EXPECT_TRUE(bottom->subviews().empty());
  EXPECT_EQ(rectText(bottom->frame()), rectText(kBottom));
  EXPECT_EQ(rectText(top->frame()), rectText(kTop));
}

TEST_F(ZPNVAnimationTest, ClearRestoresHiddenStateFrameAndSuperview) {
  // Built without a parent, unlike the views of the other tests, so that clearing has a superview
  // to take it out of again.
  auto bottom = std::make_shared<UIView>(kBottom);
  bottom->setHidden(true);
  // As the plugin does: note the states, then show the view.
  auto view = bottom;
  window()->addSubview(view);
  view->setHidden(false);
  auto animation = std::make_shared<ZPNVAnimation>();
  animation->setBottomView(bottom);
  // Type 3 is SlideOutRight, which leaves the view at x 100, so a missing restore could not go
  // unnoticed.
  animation->setOptions(std::make_shared<ZPNVAnimationOptions>(ZPNVAnimationOptions{3, 0.3}));
  // Both flags describe the view before it was shown, not as it is now; clearAnimation goes by
  // them alone and must be told before it runs.
  animation->setBottomViewHidden(true);
  animation->setBottomViewInSuperview(false);
  animation->start();
  advance(0.3);
  EXPECT_EQ(rectText(bottom->frame()), "100,0 100x200");
  animation->clearAnimation();
  EXPECT_EQ(rectText(bottom->frame()), rectText(kBottom));
  EXPECT_TRUE(bottom->isHidden());
  EXPECT_FALSE(bottom->superview());
  EXPECT_FALSE(animation->bottomView());
  EXPECT_FALSE(animation->options());
}

TEST_F(ZPNVAnimationTest, ClearWhileRunningStopsItWhereItBeganAndNothingCompletes) {
  for (const char* type : {"pop-in", "pop-out", "slide-in-right"}) {
    SCOPED_TRACE(type);
    completions = 0;
    auto bottom = addView(kBottom);
    // The slide gets a top view too: it does not move it, yet clearing sets its recorded frame,
    // which must be the same one.
    auto top = addView(kTop);
    auto animation = begin(top, bottom, {{"type", type}});
    advance(0.1);
    animation->clearAnimation();
    EXPECT_EQ(rectText(bottom->frame()), rectText(kBottom));
    EXPECT_EQ(rectText(top->frame()), rectText(kTop));
    // A centre back at 50 on screen shows that the running animation is gone and not merely that
    // the frame was reset beneath it.
    EXPECT_NEAR(bottom->presentation().center.x, 50, 1e-9);
    EXPECT_TRUE(bottom->layer()->animationKeys().empty());
    EXPECT_TRUE(bottom->subviews().empty());
    // Runs past the time when each transition would have ended. The completion was dropped and a
    // late finish returns early, so neither the count nor the frame may change.
    advance(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(rectText(bottom->frame()), rectText(kBottom));
  }
}

/*
 * Scripted fingers on the device's touchscreen drive real recognizers, and each test compares the
 * states they entered, the calls of their actions, or both. A test places a view with addView,
 * attaches recognizers to it and then sends touches. TEST_states grows for the whole life of a
 * recognizer, so the expectation after a second gesture still starts with the entries of the
 * first. Time moves by hand: a test calls advance, or gives a gesture its duration, when a
 * recognizer depends on a timer.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {
using S = UIGestureRecognizerState;
using States = std::vector<S>;

// The null target in attach makes the action a plain block, so no object has to stay alive for it.
// The lambda keeps only the pointer to the counter, so the caller's int must outlive the touches
// it sends.
class UIGestureRecognizerTest : public UIKitFixture {
 protected:
  Touchscreen& screen() { return Device::current().touchscreen(); }
  template <class T>
  std::shared_ptr<T> attach(const std::shared_ptr<UIView>& view, int* actions = nullptr) {
    auto r = UIGestureRecognizer::initWithTarget<T>(nullptr, [actions](UIGestureRecognizer&) {
      if (actions) ++*actions;
    });
    view->addGestureRecognizer(r);
    return r;
  }
};

// Both answers are plain fields read at each call, so a test can change them between two gestures
// without setting the delegate again. The recognizer holds its delegate weakly, so the test must
// keep the shared_ptr.
class Delegate : public UIGestureRecognizerDelegate {
 public:
  bool begin = true, together = false;
  std::optional<bool> gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return begin; }
  // Overriding one overload hides the other of the same name; the using declaration below keeps
  // the one that takes a touch visible.
  std::optional<bool> gestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) override { return together; }
  using UIGestureRecognizerDelegate::gestureRecognizer;
};
}  // namespace

TEST_F(UIGestureRecognizerTest, TapRecognizesOnceAndResets) {
  auto v = addView(CGRectMake(0, 0, 200, 200));
  int actions = 0;
  auto tap = attach<UITapGestureRecognizer>(v, &actions);
  screen().tap({50, 50});
  EXPECT_EQ(tap->TEST_states(), States{S::Ended});
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(tap->state(), S::Possible);
  screen().tap({300, 300});  // outside its view
  EXPECT_EQ(actions, 1);
  screen().drag({{10, 10}, {60, 10}});  // a finger that slides is no tap
  // The return to Possible between the two gestures leaves no entry, so Failed follows Ended
  // directly.
  EXPECT_EQ(tap->TEST_states(), (States{S::Ended, S::Failed}));
}

TEST_F(UIGestureRecognizerTest, SingleTapWaitsForDoubleTapToFail) {
  auto v = addView(CGRectMake(0, 0, 200, 200));
  int singles = 0, doubles = 0;
  auto single = attach<UITapGestureRecognizer>(v, &singles);
  auto twice = attach<UITapGestureRecognizer>(v, &doubles);
  twice->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(twice);

  // The second tap completes the double tap, so the single tap it was holding back fails and its
  // action does not run.
  screen().tap({50, 50}, 2);
  EXPECT_EQ(twice->TEST_states(), States{S::Ended});
  EXPECT_EQ(single->TEST_states(), States{S::Failed});
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(singles, 0);

  screen().tap({50, 50});
  EXPECT_EQ(singles, 0);  // held back while a second tap may come
  // This outlasts the wait for a second tap: the double tap fails, and that releases the single
  // tap's held recognition.
  advance(0.35);
  EXPECT_EQ(singles, 1);
  EXPECT_EQ(twice->TEST_states(), (States{S::Ended, S::Failed}));
  EXPECT_EQ(single->TEST_states(), (States{S::Failed, S::Ended}));
}

TEST_F(UIGestureRecognizerTest, LongPressBeginsAfterItsDurationAndEndsOnLift) {
  auto v = addView(CGRectMake(0, 0, 200, 200));
  auto press = attach<UILongPressGestureRecognizer>(v);
  screen().longPress({50, 50}, 1.0);
  EXPECT_EQ(press->TEST_states(), (States{S::Began, S::Ended}));
  // This finger lifts before the minimum duration has passed, so the press fails without ever
  // having begun.
  screen().tap({50, 50});
  EXPECT_EQ(press->TEST_states(), (States{S::Began, S::Ended, S::Failed}));
}

TEST_F(UIGestureRecognizerTest, PanTracksTranslationAndTapWinsWithoutMovement) {
  auto v = addView(CGRectMake(0, 0, 300, 300));
  auto pan = attach<UIPanGestureRecognizer>(v);
  auto tap = attach<UITapGestureRecognizer>(v);
  std::vector<CGPoint> translations;
  // A second target beside the one from attach; it runs at each action and so records one
  // translation for each state.
  pan->addTarget(nullptr, [&](UIGestureRecognizer& r) {
    translations.push_back(static_cast<UIPanGestureRecognizer&>(r).translationInView(v.get()));
  });
  // The 5 point step is too small to begin the pan. The step to 130 begins it, the step to 160
  // changes it and the lift ends it, which makes three actions.
  screen().drag({{100, 100}, {105, 100}, {130, 100}, {160, 120}}, 0.3);
  EXPECT_EQ(pan->TEST_states(), (States{S::Began, S::Changed, S::Ended}));
  EXPECT_EQ(tap->TEST_states(), States{S::Failed});
  ASSERT_EQ(translations.size(), 3u);
  // Translation counts from where the finger went down: 160 - 100 = 60 and 120 - 100 = 20.
  EXPECT_EQ(translations.back().x, 60);
  EXPECT_EQ(translations.back().y, 20);

  screen().tap({100, 100});
  EXPECT_EQ(tap->TEST_states(), (States{S::Failed, S::Ended}));
  EXPECT_EQ(pan->TEST_states(), (States{S::Began, S::Changed, S::Ended, S::Failed}));
}

TEST_F(UIGestureRecognizerTest, PinchAndRotationFollowTwoFingers) {
  auto v = addView(CGRectMake(0, 0, 390, 400));
  auto pinch = attach<UIPinchGestureRecognizer>(v);
  double lastScale = 0;
  pinch->addTarget(nullptr, [&](UIGestureRecognizer& r) { lastScale = static_cast<UIPinchGestureRecognizer&>(r).scale(); });
  screen().pinch({200, 200}, 100, 200);
  // Only the first and last states matter here, so the number of steps a pinch sends may change
  // without breaking the test.
  ASSERT_GE(pinch->TEST_states().size(), 3u);
  EXPECT_EQ(pinch->TEST_states().front(), S::Began);
  EXPECT_EQ(pinch->TEST_states().back(), S::Ended);
  // The fingers go from 100 to 200 points apart, so the scale is 200 / 100 = 2.
  EXPECT_NEAR(lastScale, 2, 1e-9);

  auto turn = attach<UIRotationGestureRecognizer>(v);
  double angle = 0;
  turn->addTarget(nullptr, [&](UIGestureRecognizer& r) { angle = static_cast<UIRotationGestureRecognizer&>(r).rotation(); });
  // The line from finger 50 to finger 51 turns from (100, 0) to (0, 100), a quarter turn that
  // counts as positive with y pointing down. The distance stays 100, so the turn holds no pinch.
  screen().send({{50, TouchSample::Began, 150, 200}, {51, TouchSample::Began, 250, 200}});
  screen().send({{50, TouchSample::Moved, 200, 150}, {51, TouchSample::Moved, 200, 250}});
  screen().send({{50, TouchSample::Ended, 200, 150}, {51, TouchSample::Ended, 200, 250}});
  EXPECT_EQ(turn->TEST_states(), (States{S::Began, S::Ended}));
  EXPECT_NEAR(angle, M_PI / 2, 1e-9);
}

TEST_F(UIGestureRecognizerTest, DelegateDecidesBeginningAndSimultaneity) {
  auto v = addView(CGRectMake(0, 0, 300, 300));
  auto pan = attach<UIPanGestureRecognizer>(v);
  auto press = attach<UILongPressGestureRecognizer>(v);
  // The short duration lets the press begin within the 0.2 s below, and the wide allowance keeps
  // the 70 point slide from failing it.
  press->setMinimumPressDuration(0.1);
  press->setAllowableMovement(1000);
  auto d = std::make_shared<Delegate>();
  pan->setDelegate(d);
  d->begin = false;
  // The finger moves far enough for a pan, but the delegate's no turns its beginning into Failed.
  screen().drag({{10, 10}, {100, 10}});
  EXPECT_EQ(pan->TEST_states(), States{S::Failed});

  d->begin = true;
  d->together = true;  // the pan may run while the long press does
  // Sent sample by sample, so that the clock can pass the press duration between the finger's
  // landing and its move.
  screen().send({{9, TouchSample::Began, 10, 10}});
  advance(0.2);
  screen().send({{9, TouchSample::Moved, 80, 10}});
  screen().send({{9, TouchSample::Ended, 80, 10}});
  EXPECT_EQ(press->TEST_states().front(), S::Began);
  EXPECT_EQ(pan->TEST_states(), (States{S::Failed, S::Began, S::Ended}));
}

TEST_F(UIGestureRecognizerTest, ARecognizedGestureCancelsTheControlsTouch) {
  auto v = addView(CGRectMake(0, 0, 300, 300));
  auto button = UIButton::buttonWithType(UIButtonType::System);
  button->setFrame(CGRectMake(50, 50, 100, 44));
  v->addSubview(button);
  std::vector<std::string> events;
  auto record = [&](const char* name, uint64_t event) {
    button->addTarget(nullptr, [&events, name](UIControl&) { events.push_back(name); }, event);
  };
  record("down", UIControlEventTouchDown);
  record("up", UIControlEventTouchUpInside);
  record("cancel", UIControlEventTouchCancel);
  auto pan = attach<UIPanGestureRecognizer>(v);
  int taps = 0;
  attach<UITapGestureRecognizer>(v, &taps);
  screen().tap(screenPointOf(*button));  // the button keeps its tap from the view's tap recognizer
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(taps, 0);
  events.clear();
  // The drag starts on the button, which spans x from 50 to 150. Once the pan begins it takes the
  // touch away, so the button gets a cancel instead of an up.
  screen().drag({{100, 70}, {200, 70}});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
  EXPECT_EQ(pan->TEST_states().back(), S::Ended);
}

TEST_F(UIGestureRecognizerTest, ADisabledRecognizerIsIgnoredAndWorksAgainOnceEnabled) {
  auto v = addView(CGRectMake(0, 0, 200, 200));
  int actions = 0;
  auto pan = attach<UIPanGestureRecognizer>(v, &actions);
  pan->setEnabled(false);
  screen().drag({{10, 10}, {100, 10}});
  EXPECT_EQ(actions, 0);
  pan->setEnabled(true);
  EXPECT_EQ(pan->state(), S::Possible);
  screen().drag({{10, 10}, {100, 10}});
  // The history spans the disabled time too, but the count was 0 before this drag, so any action
  // comes from it.
  EXPECT_GT(actions, 0);
  EXPECT_EQ(pan->TEST_states().back(), S::Ended);
}

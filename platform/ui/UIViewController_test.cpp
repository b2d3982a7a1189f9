/*
 * Drives view controllers through showing, presenting, pushing, turning, restyling and laying out,
 * and compares the exact sequence of life-cycle calls with the expected one. Logging controllers
 * and a logging view append to one shared list, which a test drains after each action, so an
 * expectation covers just the calls since the last drain. Transitions are checked in two steps:
 * the "will" calls right after the request, then the "did" calls once the main queue has run or
 * the clock has moved.
 */
#include "platform/ui/UIViewController.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UINavigationController.h"

namespace {
// Writes every life-cycle call as "<name>.<call>" to a shared log.
class LoggingController : public UIViewController {
 public:
  LoggingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), log_(std::move(log)) {}

 protected:
  void viewDidLoad() override { add("viewDidLoad"); }
  void viewWillAppear(bool) override { add("viewWillAppear"); }
  void viewDidAppear(bool) override { add("viewDidAppear"); }
  void viewWillDisappear(bool) override { add("viewWillDisappear"); }
  void viewDidDisappear(bool) override { add("viewDidDisappear"); }
  // Public in the base class and protected here; callers reach it through the base type, so
  // virtual dispatch still lands in this override.
  void traitCollectionDidChange() override { add("traitCollectionDidChange"); }

 private:
  void add(const char* what) { log_->push_back(name_ + "." + what); }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

class UIViewControllerTest : public UIKitFixture {
 protected:
  std::shared_ptr<LoggingController> make(const std::string& name) {
    return std::make_shared<LoggingController>(name, log);
  }
  // Empties the list in place instead of replacing it: every controller from make() holds a
  // pointer to this same vector and would otherwise go on writing to the old one.
  std::vector<std::string> take() {
    auto out = *log;
    log->clear();
    return out;
  }
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  using Calls = std::vector<std::string>;
};
}  // namespace

TEST_F(UIViewControllerTest, RootAppearsWhenTheWindowShows) {
  auto w = std::make_shared<UIWindow>(CGRectMake(0, 0, 390, 844));
  auto a = make("A");
  // The window is not shown yet, which separates loading from appearing: a root controller loads
  // its view here but gets no appearance calls.
  w->setRootViewController(a);
  EXPECT_EQ(take(), (Calls{"A.viewDidLoad"}));
  w->makeKeyAndVisible();
  EXPECT_EQ(take(), (Calls{"A.viewWillAppear", "A.viewDidAppear"}));
  w->makeKeyAndVisible();
  EXPECT_EQ(take(), Calls{});
}

TEST_F(UIViewControllerTest, PresentAndDismissInThePlatformsOrder) {
  for (bool animated : {false, true}) {
    auto a = make("A");
    window()->setRootViewController(a);
    // Drops the calls from swapping the root. On the second round the outgoing controller is also
    // named "A", so its entries would be mistaken for the new one's.
    take();
    auto b = make("B");
    // Set explicitly because the automatic style gives a sheet, under which A would get no
    // appearance calls.
    b->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    int presented = 0, dismissed = 0;
    a->presentViewController(b, animated, [&] { ++presented; });
    // The new view loads before anyone is told to disappear; a navigation push does these in the
    // opposite order.
    EXPECT_EQ(take(), (Calls{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"})) << animated;
    EXPECT_EQ(presented, 0);
    // Matches kTransitionDuration, which is protected and so can't be named here. Without
    // animation the end is only queued, and draining the main queue is enough.
    if (animated) advance(0.3);
    else runUntilIdle();
    EXPECT_EQ(take(), (Calls{"B.viewDidAppear", "A.viewDidDisappear"})) << animated;
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_FALSE(a->view()->window());  // a covering presentation takes the presenter off screen

    // Called on the presented controller itself; the sheet test below dismisses from the presenter
    // instead.
    b->dismissViewControllerAnimated(animated, [&] { ++dismissed; });
    EXPECT_EQ(take(), (Calls{"B.viewWillDisappear", "A.viewWillAppear"})) << animated;
    if (animated) advance(0.3);
    else runUntilIdle();
    EXPECT_EQ(take(), (Calls{"A.viewDidAppear", "B.viewDidDisappear"})) << animated;
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(a->presentedViewController());
    EXPECT_TRUE(a->view()->window());
    EXPECT_FALSE(b->view()->window());
    advance(1);
    EXPECT_EQ(presented + dismissed, 2);  // each completion runs once
  }
}

TEST_F(UIViewControllerTest, SheetsLeaveThePresenterOnScreen) {
  auto a = make("A");
  window()->setRootViewController(a);
  take();
  auto b = make("B");  // automatic: a page sheet on this system
  a->presentViewController(b, false);
  runUntilIdle();
  EXPECT_EQ(take(), (Calls{"B.viewDidLoad", "B.viewWillAppear", "B.viewDidAppear"}));
  EXPECT_GT(b->view()->frame().origin.y, 0);
  // A second presentation while one is up is ignored, as on the platform.
  bool called = false;
  // C's view must not even load: the log is not drained before the dismissal check below, so a
  // "C.viewDidLoad" would fail it.
  a->presentViewController(make("C"), false, [&] { called = true; });
  runUntilIdle();
  EXPECT_FALSE(called);
  a->dismissViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(take(), (Calls{"B.viewWillDisappear", "B.viewDidDisappear"}));
}

TEST_F(UIViewControllerTest, ASheetModalInPresentationIsNotSwipedAway) {
  auto a = make("A");
  window()->setRootViewController(a);
  // Drags from the middle of the sheet, 10 points under its top edge, to 200 points further down.
  // For a sheet whose top is at 50, y goes 60, 140, 260. The second that follows leaves time for a
  // dismissal to finish.
  auto swipeDown = [&](UIViewController& sheet) {
    const CGRect f = sheet.view()->frame();
    const double x = f.origin.x + f.size.width / 2, y = f.origin.y + 10;
    Device::current().touchscreen().drag({{x, y}, {x, y + 80}, {x, y + 200}});
    advance(1);
  };
  auto top = make("T");
  auto nav = UINavigationController::initWithRootViewController(top);
  nav->setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
  a->presentViewController(nav, false);
  runUntilIdle();
  top->setModalInPresentation(true);  // the stack's top asks for the sheet to stay
  swipeDown(*nav);
  EXPECT_EQ(a->presentedViewController(), nav);
  top->setModalInPresentation(false);
  nav->setModalInPresentation(true);
  swipeDown(*nav);
  EXPECT_EQ(a->presentedViewController(), nav);
  nav->setModalInPresentation(false);
  // The same swipe with both flags off does dismiss, which shows that the flags, not a missed
  // gesture, kept the sheet up before.
  swipeDown(*nav);
  EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST_F(UIViewControllerTest, PushAndPopInThePlatformsOrder) {
  auto a = make("A");
  auto nav = UINavigationController::initWithRootViewController(a);
  window()->setRootViewController(nav);
  EXPECT_EQ(take(), (Calls{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
  for (bool animated : {false, true}) {
    auto b = make("B");
    nav->pushViewController(b, animated);
    EXPECT_EQ(take(), (Calls{"A.viewWillDisappear", "B.viewDidLoad", "B.viewWillAppear"})) << animated;
    if (animated) advance(0.35);
    else runUntilIdle();
    // The leaving controller hears first in both halves of a push or pop, whereas a presentation's
    // "did" half starts with the one that appears.
    EXPECT_EQ(take(), (Calls{"A.viewDidDisappear", "B.viewDidAppear"})) << animated;
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "\u2039 Back");

    // The popped controller is returned at once, even when animated; its "did" call comes only
    // after the transition.
    EXPECT_EQ(nav->popViewControllerAnimated(animated), b);
    EXPECT_EQ(take(), (Calls{"B.viewWillDisappear", "A.viewWillAppear"})) << animated;
    if (animated) advance(0.35);
    else runUntilIdle();
    EXPECT_EQ(take(), (Calls{"B.viewDidDisappear", "A.viewDidAppear"})) << animated;
    EXPECT_FALSE(b->navigationController());
    EXPECT_FALSE(b->parentViewController());
  }
  EXPECT_FALSE(nav->popViewControllerAnimated(false));  // the root stays

  // The bar's back button pops, animated.
  auto c = make("C");
  c->setTitle("Details");
  nav->pushViewController(c, false);
  runUntilIdle();
  take();
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "Details");
  // An assertion that stops the test, since everything after it depends on the tap having found
  // the button.
  ASSERT_TRUE(Device::current().touchscreen().tapTitle("\u2039 Back"));
  advance(0.35);
  // Nothing was drained between the tap and the end of the animation, so both halves of the pop
  // stand in one list.
  EXPECT_EQ(take(), (Calls{"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear"}));
  EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(UIViewControllerTest, TurningThePhoneTellsTheDeviceAndTheRootController) {
  auto a = make("A");
  window()->setRootViewController(a);
  int notes = 0;
  // The block holds a reference to the local counter, so the observer has to be removed before
  // this test returns.
  NSNotificationCenter::defaultCenter().addObserver(this, UIDeviceOrientationDidChangeNotification,
                                                    [&](const NSNotification&) { ++notes; });
  EXPECT_TRUE(Device::current().rotate(UIInterfaceOrientationLandscapeRight));
  EXPECT_EQ(UIDevice::currentDevice().orientation(), UIInterfaceOrientationLandscapeRight);
  EXPECT_EQ(window()->frame(), CGRectMake(0, 0, 844, 390));
  EXPECT_EQ(a->view()->frame(), CGRectMake(0, 0, 844, 390));
  // The refusal concerns the interface only: the device still reports the new orientation and
  // posts its notification, which makes the count 2.
  EXPECT_FALSE(Device::current().rotate(UIInterfaceOrientationPortraitUpsideDown));  // a phone app does not turn over
  EXPECT_EQ(UIDevice::currentDevice().orientation(), UIInterfaceOrientationPortraitUpsideDown);
  EXPECT_EQ(notes, 2);
  NSNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(UIViewControllerTest, ANewInterfaceStyleReachesEveryControllerOnScreenOnce) {
  auto nav = UINavigationController::initWithRootViewController(make("Root"));
  window()->setRootViewController(nav);
  nav->view();
  // Shown as a sheet by default, so Root's view stays in the window and both controllers should
  // hear the change.
  nav->presentViewController(make("Shown"), false);
  auto offscreen = make("Offscreen");
  // Loads the view without putting it in a window, so a loaded view alone is not enough to be
  // told.
  offscreen->view();
  runUntilIdle();
  take();
  DeviceProfile profile = Device::current().profile();
  Device::current().setProfile(profile);  // the same style: nobody hears
  EXPECT_EQ(take(), Calls{});
  Device::current().setUserInterfaceStyle(2);
  auto calls = take();
  // Sorting leaves the order between controllers open but keeps duplicates, so a controller told
  // twice would still fail the comparison.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (Calls{"Root.traitCollectionDidChange", "Shown.traitCollectionDidChange"}));
  Device::current().setUserInterfaceStyle(1);
}

TEST_F(UIViewControllerTest, ChildControllersFollowTheParentsAppearance) {
  auto parent = make("P");
  auto child = make("C");
  parent->addChildViewController(child);
  // The child's view joins a parent that is not on screen yet, so this only loads the two views,
  // parent first.
  parent->view()->addSubview(child->view());
  child->didMoveToParentViewController(parent.get());
  window()->setRootViewController(parent);
  // Each half passes from parent to child before the next half begins: both "will" calls, then
  // both "did" calls.
  EXPECT_EQ(take(), (Calls{"P.viewDidLoad", "C.viewDidLoad", "P.viewWillAppear", "C.viewWillAppear", "P.viewDidAppear",
                           "C.viewDidAppear"}));
  child->removeFromParentViewController();
  EXPECT_TRUE(parent->childViewControllers().empty());
}

namespace {
// Logs its layout callbacks around its view's own layoutSubviews.
class LayoutLoggingView : public UIView {
 public:
  explicit LayoutLoggingView(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}

 protected:
  void layoutSubviews() override { log_->push_back("view.layoutSubviews"); }

 private:
  std::shared_ptr<std::vector<std::string>> log_;
};

class LayoutLoggingController : public UIViewController {
 public:
  explicit LayoutLoggingController(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
  void viewWillLayoutSubviews() override { log_->push_back("viewWillLayoutSubviews"); }
  void viewDidLayoutSubviews() override { log_->push_back("viewDidLayoutSubviews"); }

 protected:
  // Runs on the first view() call, after the constructor has stored the log, so the view can share
  // it and its entries fall between the controller's two.
  void loadView() override { setView(std::make_shared<LayoutLoggingView>(log_)); }

 private:
  std::shared_ptr<std::vector<std::string>> log_;
};
}  // namespace

TEST_F(UIViewControllerTest, LayoutPassesOfTheViewAreAnnouncedAroundLayoutSubviews) {
  auto vc = std::make_shared<LayoutLoggingController>(log);
  auto view = vc->view();
  view->setNeedsLayout();
  view->layoutIfNeeded();
  EXPECT_EQ(take(), (std::vector<std::string>{"viewWillLayoutSubviews", "view.layoutSubviews", "viewDidLayoutSubviews"}));
  view->layoutIfNeeded();  // nothing to lay out: no callbacks
  EXPECT_TRUE(take().empty());
  // A subview's own pass is not the controller's.
  auto child = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  view->addSubview(child);
  view->layoutIfNeeded();  // adding a subview lays the view out again
  // Discards the pass caused by adding the subview, leaving only the child's layout pending for
  // the last check.
  take();
  child->setNeedsLayout();
  // Starts from the parent view, yet neither the controller's callbacks nor the parent's own
  // layoutSubviews may run, as only the child was marked.
  view->layoutIfNeeded();
  EXPECT_TRUE(take().empty());
}

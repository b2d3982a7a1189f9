/*
 * Runs a window: swaps its root controller with paired appearance calls, turns finger samples into
 * touches, and answers safe area and title queries. A touch lives in touches_ from finger down to
 * lift or cancel, which ties one sendEvent call to the next. Within a call the gesture environment
 * sees each phase before the touched views do. Layout requests are gathered into one posted pass.
 */
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/device/Device.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureEnvironment.h"
#include "platform/ui/UIScreen.h"
#include "platform/foundation/MainThreadCheck.h"

namespace {
// Both limits are inclusive. A finger landing 0.3 after the last lift and 10 away from it
// continues the tap count.
constexpr double kMultiTapTime = 0.35, kMultiTapDistance = 45;
}

// A window's own layer is the root of a visible tree.
UIWindow::UIWindow() : UIView() { layer()->setInVisibleTree(true); }
UIWindow::UIWindow(const CGRect& frame) : UIView(frame) { layer()->setInVisibleTree(true); }

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> vc) {
  auto old = rootViewController_;
  if (old == vc) return;
  // Appearance calls are made only while the window is shown and key; otherwise makeKeyAndVisible
  // makes them later.
  const bool visible = !isHidden() && isKeyWindow();
  // A controller that never loaded its view has nothing to remove.
  if (old && old->isViewLoaded()) {
    if (visible) old->beginAppearanceTransition(false, false);
    old->view()->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
  }
  rootViewController_ = std::move(vc);
  if (!rootViewController_) return;
  auto view = rootViewController_->view();
  view->setFrame(bounds());
  if (visible) rootViewController_->beginAppearanceTransition(true, false);
  // Index 0 keeps the root view behind any other subviews of the window.
  insertSubview(view, 0);
  if (visible) rootViewController_->endAppearanceTransition();
}

void UIWindow::tearDown() {
  VEXO_DCHECK_MAIN_THREAD();
  // Holds the window alive while it lets go of everything it shows.
  auto self = selfAs<UIWindow>();
  // The member is emptied before the chain is released, so code called back from there finds no
  // root controller.
  if (auto root = std::exchange(rootViewController_, nullptr)) root->releasePresentedChain();
  // Walks a copy, because each removal changes the window's own list.
  for (const auto& view : std::vector<std::shared_ptr<UIView>>(subviews())) view->removeFromSuperview();
  touches_.clear();
  setHidden(true);
}

void UIWindow::makeKeyAndVisible() {
  VEXO_DCHECK_MAIN_THREAD();
  // Read before the state changes, so calling this again on a showing key window sends no second
  // appearance.
  const bool wasShowing = !isHidden() && isKeyWindow();
  setHidden(false);
  UIApplication::sharedApplication()->makeKeyWindow(selfAs<UIWindow>());
  if (!wasShowing && rootViewController_) {
    rootViewController_->beginAppearanceTransition(true, false);
    rootViewController_->endAppearanceTransition();
  }
}

void UIWindow::setHidden(bool hidden) {
  UIView::setHidden(hidden);
  // During construction, or without a shared owner, there is no pointer to hand to the
  // application.
  if (!hidden && !weak_from_this().expired()) UIApplication::sharedApplication()->addWindow(selfAs<UIWindow>());
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

UIEdgeInsets UIWindow::windowSafeAreaInsets() const {
  auto p = Device::current().profile();
  auto screen = UIScreen::mainScreen().bounds();
  if (frame() != screen) return UIEdgeInsetsZero;  // only a full-screen window meets the edges
  const bool landscape = UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
  if (!landscape || p.idiom == 1) return {p.safeAreaTop, 0, p.safeAreaBottom, 0};
  // A phone on its side: the notch is at one side, the status bar is gone.
  const bool notch = p.safeAreaBottom > 0;
  const double side = notch ? p.safeAreaTop : 0;
  // With 47 on top and 34 at the bottom, a landscape phone gets {0, 47, 21, 47}: both sides are
  // inset, whichever one the notch is on.
  return {0, side, notch ? 21.0 : 0.0, side};
}

bool UIWindow::wantsTouchAt(CGPoint screenPoint) {
  return !isHidden() && hitTest(convertFromScreen(screenPoint)) != nullptr;
}

// All samples are first sorted into four phase lists, with touches_ brought up to date; only then
// is anything delivered.
void UIWindow::sendEvent(const std::vector<TouchSample>& samples) {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<UIWindow>();
  auto& env = UIGestureEnvironment::shared();
  const double now = TaskScheduler::shared().now();
  UITouchList began, moved, ended, cancelled;
  for (const auto& s : samples) {
    const CGPoint p = convertFromScreen({s.x, s.y});
    auto it = touches_.find(s.finger);
    if (s.phase == TouchSample::Began) {
      // A finger already down cannot begin again.
      if (it != touches_.end()) continue;
      auto hit = hitTest(p);
      // The finger is not recorded, so its later samples find no entry and are dropped too.
      if (!hit) continue;
      auto t = std::make_shared<UITouch>();
      t->finger_ = s.finger;
      t->window_ = self;
      t->view_ = hit;
      t->location_ = t->previous_ = p;
      t->timestamp_ = now;
      // Time and distance run from the last lift to this landing. The initial -1 keeps a first
      // touch at time 0 from counting as a repeat, since 1 exceeds 0.35.
      const bool repeat = now - lastTapTime_ <= kMultiTapTime &&
                          std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) <= kMultiTapDistance;
      t->tapCount_ = repeat ? lastTapCount_ + 1 : 1;
      touches_[s.finger] = t;
      began.push_back(t);
      continue;
    }
    if (it == touches_.end()) continue;
    // This copy keeps the touch alive after its map entry is erased below.
    auto t = it->second;
    t->previous_ = t->location_;
    t->location_ = p;
    t->timestamp_ = now;
    switch (s.phase) {
      case TouchSample::Moved:
      case TouchSample::Stationary:
        t->phase_ = s.phase == TouchSample::Moved ? UITouchPhase::Moved : UITouchPhase::Stationary;
        moved.push_back(t);
        break;
      case TouchSample::Ended:
        t->phase_ = UITouchPhase::Ended;
        ended.push_back(t);
        touches_.erase(it);
        // Only a lift updates the tap record; a cancelled touch leaves it as it was.
        lastTapTime_ = now, lastTapPoint_ = p, lastTapCount_ = t->tapCount_;
        break;
      default:
        t->phase_ = UITouchPhase::Cancelled;
        cancelled.push_back(t);
        touches_.erase(it);
        break;
    }
  }
  // Views get one call per touch, and only for touches whose deliveredToView_ is set once the
  // gesture environment has had its turn.
  auto toViews = [](const UITouchList& list, auto hook) {
    for (const auto& t : list)
      if (auto v = t->view(); v && t->deliveredToView_) hook(*v, UITouchList{t});
  };
  if (!began.empty()) {
    env.setActiveTouches(touches_.size());
    env.addTouches(began);
    env.deliver(UITouchPhase::Began, began);
    toViews(began, [](UIView& v, const UITouchList& l) { v.touchesBegan(l); });
  }
  if (!moved.empty()) {
    env.deliver(UITouchPhase::Moved, moved);
    toViews(moved, [](UIView& v, const UITouchList& l) { v.touchesMoved(l); });
  }
  // Lifted and cancelled fingers have already left touches_, so the environment knows how many
  // remain before it handles the endings.
  env.setActiveTouches(touches_.size());
  if (!ended.empty()) {
    env.deliver(UITouchPhase::Ended, ended);
    toViews(ended, [](UIView& v, const UITouchList& l) { v.touchesEnded(l); });
  }
  if (!cancelled.empty()) {
    env.deliver(UITouchPhase::Cancelled, cancelled);
    toViews(cancelled, [](UIView& v, const UITouchList& l) { v.touchesCancelled(l); });
  }
  env.settle();
}

namespace {
// Searches front to back and children before their parent, so the first match is the frontmost. A
// hidden or nearly transparent view rules out its whole subtree.
std::shared_ptr<UIView> findTitled(const std::shared_ptr<UIView>& view, const std::string& title) {
  if (view->isHidden() || view->alpha() < 0.01) return nullptr;
  const auto& subs = view->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto found = findTitled(*it, title)) return found;
  auto titles = view->accessibilityTitles();
  if (std::find(titles.begin(), titles.end(), title) != titles.end()) return view;
  return nullptr;
}
}  // namespace

std::shared_ptr<UIView> UIWindow::findViewWithTitle(const std::string& title) {
  return findTitled(selfAs<UIView>(), title);
}

void UIWindow::scheduleLayoutPass() {
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  // The weak pointer keeps a waiting pass from prolonging the window's life.
  TaskScheduler::shared().postMain([weak = weakAs<UIWindow>()] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the layout runs, so a request made during the pass can post another.
    self->layoutScheduled_ = false;
    self->layoutIfNeeded();
  });
}

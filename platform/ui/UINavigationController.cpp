/*
 * Keeps a stack of view controllers and shows the last one under a navigation bar. Pushing,
 * popping and replacing the stack each change stack_ first and then call transition, which takes
 * the new top from it, swaps the views, updates the bar and drops the removed children. On screen
 * it also brackets the change with appearance callbacks and may slide a view. Until the view is
 * loaded only the stack changes, and loadView catches up by installing the bar and the current
 * top.
 */
#include "platform/ui/UINavigationController.h"

#include <algorithm>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
// The navigation controller's own view: lays out the bar and the top controller's view.
class NavigationContainerView : public UIView {
 public:
  explicit NavigationContainerView(const CGRect& frame, std::weak_ptr<UINavigationController> nav)
      : UIView(frame), nav_(std::move(nav)) {}

 protected:
  // Hands each layout pass to the controller. The reference is weak because the controller owns
  // this view, and a strong one would keep both alive for good.
  void layoutSubviews() override {
    if (auto nav = nav_.lock()) nav->layoutContent();
  }

 private:
  std::weak_ptr<UINavigationController> nav_;
};
}  // namespace

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(
    std::shared_ptr<UIViewController> root) {
  auto nav = std::make_shared<UINavigationController>();
  if (root) nav->pushViewController(std::move(root), false);
  return nav;
}

void UINavigationController::loadView() {
  setView(std::make_shared<NavigationContainerView>(UIScreen::mainScreen().bounds(), weakAs<UINavigationController>()));
  view_->addSubview(navigationBar());
  // Controllers may have been pushed before the view existed, so the current top is put in here,
  // at index 0 to lie beneath the bar.
  if (auto top = topViewController()) view_->insertSubview(top->view(), 0);
  updateNavigationBar();
  view_->setNeedsLayout();
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
  if (!bar_) {
    bar_ = std::make_shared<UINavigationBar>();
    // The bar is made on first use, so a hidden flag set earlier is applied now.
    bar_->setHidden(navigationBarHidden_);
  }
  return bar_;
}

bool UINavigationController::isOnScreen() const {
  return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
}

// Only the top controller takes part in this controller's own appearing and disappearing; those
// beneath it are off screen.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::appearanceChildren() const {
  if (stack_.empty()) return {};
  return {stack_.back()};
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> vc, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  // A null controller, or one already in the stack, is ignored, so the stack has no duplicates and
  // no empty entries.
  if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
  auto from = topViewController();
  vc->navigationController_ = selfAs<UINavigationController>();
  addChildViewController(vc);
  stack_.push_back(vc);
  vc->didMoveToParentViewController(this);
  transition(from, animated, true, {});
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  // The root is never popped: with one controller or none this returns null.
  if (stack_.size() <= 1) return nullptr;
  auto top = stack_.back();
  auto removed = popToViewController(stack_[stack_.size() - 2], animated);
  return removed.empty() ? nullptr : top;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& vc, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  // Nothing to pop when the target isn't in the stack or is already on top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  auto from = stack_.back();
  std::vector<std::shared_ptr<UIViewController>> removed(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  // The link to this controller is cut at once, but the parent link stays until transition has
  // finished, so a sliding page is still a child while it moves.
  for (const auto& r : removed) {
    r->willMoveToParentViewController(nullptr);
    r->navigationController_.reset();
  }
  transition(from, animated, false, removed);
  return removed;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  if (stack_.empty()) return {};
  // Passing a reference into the stack is fine, as the pop erases only the entries after it.
  return popToViewController(stack_.front(), animated);
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto from = topViewController();
  std::vector<std::shared_ptr<UIViewController>> removed;
  // Controllers missing from the new list are told first and kept in `removed`, which holds them
  // alive after the stack is cleared.
  for (const auto& old : stack_)
    if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
      old->willMoveToParentViewController(nullptr);
      old->navigationController_.reset();
      removed.push_back(old);
    }
  stack_.clear();
  for (auto& vc : controllers) {
    // Nulls and repeats are skipped, the first place winning: A, B, A gives A, B.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) continue;
    if (vc->parentViewController().get() != this) addChildViewController(vc);
    vc->navigationController_ = selfAs<UINavigationController>();
    stack_.push_back(vc);
  }
  transition(from, animated, true, removed);
}

void UINavigationController::transition(const std::shared_ptr<UIViewController>& from, bool animated, bool forward,
                                        std::vector<std::shared_ptr<UIViewController>> removed) {
  auto to = topViewController();
  auto finishRemoval = [this, removed] {
    for (const auto& r : removed) r->removeFromParentViewController();
  };
  // Off screen there is nothing to animate and no appearance to report, so views are swapped and
  // children removed before returning.
  if (!isViewLoaded() || !isOnScreen()) {
    if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (isViewLoaded() && to) view_->insertSubview(to->view(), 0);
    if (isViewLoaded()) updateNavigationBar(), view_->setNeedsLayout();
    finishRemoval();
    return;
  }
  if (from == to) return finishRemoval();
  auto self = selfAs<UINavigationController>();
  if (from) from->beginAppearanceTransition(false, animated);
  if (to) {
    to->beginAppearanceTransition(true, animated);
    // Index 0 puts the new view beneath the old one, so a pop uncovers it as the old page slides
    // away. A push raises it below.
    view_->insertSubview(to->view(), 0);
  }
  updateNavigationBar();
  // Must run before the frame is read below, since that frame is where a push comes to rest.
  layoutContent();
  // Holds `self` so the controller outlives the animation or the posted task: finishRemoval has
  // only a bare `this`.
  auto finish = [self, from, to, finishRemoval] {
    if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
    finishRemoval();
  };
  if (animated && to) {
    // A push moves the incoming view, a pop the outgoing one. At a width of 390, a push goes from
    // x = 390 to 0 and a pop from 0 to 390.
    auto view = forward ? to->view() : (from ? from->view() : nullptr);
    if (!view) return finish();
    auto rest = view->frame();
    const double width = view_->bounds().size.width;
    if (forward) {
      view->setFrame(CGRectOffset(rest, width, 0));
      if (from) view_->bringSubviewToFront(view), view_->bringSubviewToFront(navigationBar());
      UIView::animateWithDuration(kPushDuration, [view, rest] { view->setFrame(rest); }, [finish](bool) { finish(); });
    } else {
      UIView::animateWithDuration(kPushDuration, [view, rest, width] { view->setFrame(CGRectOffset(rest, width, 0)); },
                                  [finish](bool) { finish(); });
    }
  } else {
    TaskScheduler::shared().postMain(finish);
  }
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
  VEXO_DCHECK_MAIN_THREAD();
  navigationBarHidden_ = hidden;
  if (bar_) bar_->setHidden(hidden);
  if (isViewLoaded()) view_->setNeedsLayout();
}

void UINavigationController::updateNavigationBar() {
  // Without a bar there is nothing to show; loadView makes one and then calls this again.
  if (!bar_) return;
  auto top = topViewController();
  std::string back;
  if (stack_.size() > 1) {
    const auto previous = stack_[stack_.size() - 2]->navigationItem();
    back = previous->title();
    // The limit counts bytes: "Root" is kept, a title of 13 bytes becomes "Back". A back item's
    // title, read next, is used at whatever length.
    if (back.empty() || back.size() > 12) back = "Back";
    if (auto item = previous->backBarButtonItem()) back = item->title();
  }
  std::weak_ptr<UINavigationController> weak = weakAs<UINavigationController>();
  // The bar keeps this callback and the controller owns the bar, so a strong capture would be a
  // cycle.
  bar_->showItem(top ? top->navigationItem() : nullptr, back, [weak] {
    if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
  });
}

void UINavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  auto b = view_->bounds();
  double top = 0;
  if (!navigationBarHidden_) {
    // With a safe area of 47 the bar is 47 + 44 = 91 high, and in a view 844 high an opaque bar
    // leaves 753 for the content. A hidden bar leaves it all.
    const double inset = view_->safeAreaInsets().top;
    navigationBar()->setFrame(CGRectMake(0, 0, b.size.width, inset + UINavigationBar::kHeight));
    // A translucent bar lets the content run under it.
    top = navigationBar()->isTranslucent() ? 0 : inset + UINavigationBar::kHeight;
  }
  if (auto vc = topViewController()) vc->view()->setFrame(CGRectMake(0, top, b.size.width, b.size.height - top));
}

int64_t UINavigationController::supportedInterfaceOrientations() {
  // An answer from the class table wins. The system version doesn't consult the table for this
  // controller, so a replacement can call it without looping back here.
  if (auto answer = sendMessageAs<int64_t>("UINavigationController", *this, "supportedInterfaceOrientations"))
    return *answer;
  return systemSupportedInterfaceOrientations();
}

bool UINavigationController::shouldAutorotate() {
  if (auto answer = sendMessageAs<bool>("UINavigationController", *this, "shouldAutorotate")) return *answer;
  return systemShouldAutorotate();
}

int64_t UINavigationController::systemSupportedInterfaceOrientations() {
  auto top = topViewController();
  // The qualified call goes straight to the base; a virtual one would come back through the
  // override above.
  return top ? top->supportedInterfaceOrientations() : UIViewController::supportedInterfaceOrientations();
}

bool UINavigationController::systemShouldAutorotate() {
  auto top = topViewController();
  return top ? top->shouldAutorotate() : true;
}

/*
 * Implements a controller's life: loading its view on first use, its place in the parent and child
 * tree, and presenting and dismissing other controllers modally. Modal links sit on the topmost
 * parent: presented_ holds the presented controller strongly, presenting_ points back weakly. Both
 * directions begin the appearance transitions, move the view, and leave the rest to a finish
 * closure that runs when the animation completes or on a later main-queue turn. A separate map
 * leads from a view back to its controller.
 */
#include "platform/ui/UIViewController.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/device/Device.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISheetContainerView.h"
#include "platform/ui/UIWindow.h"
#include "platform/foundation/MainThreadCheck.h"

std::shared_ptr<UIView> UIViewController::view() {
  VEXO_DCHECK_MAIN_THREAD();
  if (!view_) {
    loadView();
    // Covers a loadView that returned without setting a view.
    if (!view_) setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
    registerViewOwner();
    // view_ is set by now, so viewDidLoad can call view() without loading again.
    viewDidLoad();
  }
  return view_;
}

void UIViewController::loadView() { setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds())); }

namespace {
// Which controller owns which view, for the views' layout passes (main thread only). An
// entry counts only while its controller lives and still owns that view.
std::unordered_map<const UIView*, std::weak_ptr<UIViewController>>& viewOwners() {
  static std::unordered_map<const UIView*, std::weak_ptr<UIViewController>> owners;
  return owners;
}
}  // namespace

void UIViewController::setView(std::shared_ptr<UIView> view) {
  // Must run before view_ changes, because controllerOfView compares it with the key. An entry
  // that another controller has taken over for the same view is left alone.
  if (view_ && controllerOfView(*view_).get() == this) viewOwners().erase(view_.get());
  view_ = std::move(view);
  registerViewOwner();
}

void UIViewController::registerViewOwner() {
  // The map stores a weak pointer, so a controller that no shared_ptr owns yet can't be entered.
  // If two controllers hold the same view, the later registration wins.
  if (view_ && !weak_from_this().expired()) viewOwners()[view_.get()] = weakAs<UIViewController>();
}

UIViewController::~UIViewController() {
  if (!view_) return;
  auto& owners = viewOwners();
  auto it = owners.find(view_.get());
  // Weak pointers to this controller have already expired when its destructor runs, so an expired
  // entry can go. A live one belongs to another controller that now has the view. Left behind, a
  // stale key could match a later view at the same address.
  if (it != owners.end() && it->second.expired()) owners.erase(it);  // ours: we are going
}

std::shared_ptr<UIViewController> UIViewController::controllerOfView(const UIView& view) {
  auto& owners = viewOwners();
  auto it = owners.find(&view);
  if (it == owners.end()) return nullptr;
  auto controller = it->second.lock();
  return controller && controller->view_.get() == &view ? controller : nullptr;
}

void UIViewController::viewWillTransitionToSize(CGSize size) {
  // Keeps this controller alive in case a callback drops the last other reference to it.
  auto self = selfAs<UIViewController>();
  // Iterates over a copy, since a child's callback may add or remove children.
  for (auto children = children_; const auto& child : children) child->viewWillTransitionToSize(size);
  if (presented_ && presented_->presentingViewController().get() == this) presented_->viewWillTransitionToSize(size);
}

void UIViewController::setTitle(const std::string& title) {
  title_ = title;
  navigationItem()->setTitle(title);
  if (auto nav = navigationController()) nav->updateNavigationBar();
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<UINavigationItem>();
    navigationItem_->setTitle(title_);
  }
  return navigationItem_;
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
  // A direct link wins; otherwise the nearest navigation controller among the ancestors is used.
  if (auto nav = navigationController_.lock()) return nav;
  for (auto p = parentViewController(); p; p = p->parentViewController())
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
  return nullptr;
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parentViewController().get() == this) return;
  // Leaves the old parent first, so the child is never listed under two parents.
  // didMoveToParentViewController for the new parent is not called here; as on the platform, that
  // is the caller's step.
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = weakAs<UIViewController>();
}

void UIViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last strong reference, and this object is still used after the
  // erase.
  auto self = selfAs<UIViewController>();
  auto& siblings = parent->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
  if (presented_) return presented_;
  // Presentations are stored on the topmost parent, so a child has to ask upwards.
  auto p = parentViewController();
  return p ? p->presentedViewController() : nullptr;
}

// Tells whether the presenter's view leaves the screen once this controller is up. Sheet styles do
// that only on a non-pad device with a system before 13; with 13 or later the presenter stays in
// place beneath them.
bool UIViewController::coversPresenter() const {
  const bool pad = Device::current().profile().idiom == UIUserInterfaceIdiomPad;
  const bool sheetsCover = Device::current().systemMajorVersion() < 13;
  switch (modalPresentationStyle_) {
    case UIModalPresentationStyle::FullScreen:
    case UIModalPresentationStyle::CurrentContext: return true;
    case UIModalPresentationStyle::Automatic:
    case UIModalPresentationStyle::PageSheet:
    case UIModalPresentationStyle::FormSheet: return sheetsCover && !pad;
    case UIModalPresentationStyle::Popover: return !pad;  // a popover is full screen on a phone
    default: return false;
  }
}

CGRect UIViewController::presentedFrame(const CGRect& b) const {
  const auto p = Device::current().profile();
  const bool pad = p.idiom == UIUserInterfaceIdiomPad;
  switch (modalPresentationStyle_) {
    case UIModalPresentationStyle::Automatic:
    case UIModalPresentationStyle::PageSheet:
    case UIModalPresentationStyle::FormSheet: {
      if (coversPresenter()) return b;
      if (pad) {
        // Centred and capped at 540 by 620: bounds of 1024 by 768 give an origin of (242, 74).
        // Smaller bounds are filled.
        const double w = std::min(b.size.width, 540.0), h = std::min(b.size.height, 620.0);
        return CGRectMake((b.size.width - w) / 2, (b.size.height - h) / 2, w, h);
      }
      // The sheet starts 10 points below the top safe area and reaches the bottom: with an inset
      // of 20 and a height of 667, it starts at 30 and is 637 tall.
      const double top = p.safeAreaTop + 10;
      return CGRectMake(0, top, b.size.width, b.size.height - top);
    }
    case UIModalPresentationStyle::Popover:
      if (pad) return CGRectMake((b.size.width - 320) / 2, (b.size.height - 480) / 2, 320, 480);
      return b;
    default: return b;
  }
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& vc, bool animated,
                                             std::function<void()> completion) {
  VEXO_DCHECK_MAIN_THREAD();
  // A controller that is already presented or has a parent can't be presented. These early returns
  // leave the completion uncalled.
  if (!vc || vc.get() == this || vc->presentingViewController() || vc->parentViewController()) return;
  auto presenter = selfAs<UIViewController>();
  while (auto p = presenter->parentViewController()) presenter = p;
  if (presenter->presented_) return;
  auto window = presenter->isViewLoaded() ? presenter->view_->window() : nullptr;
  if (!window) return;
  // The links are in place before the view loads, so viewDidLoad can already see its presenter.
  presenter->presented_ = vc;
  vc->presenting_ = presenter;
  vc->beingPresented_ = true;
  auto view = vc->view();
  const bool covers = vc->coversPresenter();
  const CGRect target = vc->presentedFrame(window->bounds());
  if (covers) presenter->beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  if (vc->isSheet()) {
    window->addSubview(UISheetContainerView::make(vc, window->bounds()));
  } else {
    window->addSubview(view);
  }
  // The captured shared pointers keep both controllers alive until the transition ends.
  auto finish = [vc, presenter, covers, completion = std::move(completion)] {
    vc->beingPresented_ = false;
    vc->endAppearanceTransition();
    // A fully covered presenter leaves the view tree only now, after the new view has arrived. Its
    // superview and index are noted before the removal, so that dismissal can put it back in the
    // same place.
    if (covers && presenter->view_) {
      if (auto parent = presenter->view_->superview()) {
        const auto& subs = parent->subviews();
        presenter->coveredSuperview_ = parent;
        presenter->coveredIndex_ = size_t(std::find(subs.begin(), subs.end(), presenter->view_) - subs.begin());
        presenter->view_->removeFromSuperview();
      }
      presenter->endAppearanceTransition();
    }
    if (completion) completion();
  };
  if (animated) {
    // Starts with its top edge at the window's bottom: for a target at y 30 in a window 667 tall,
    // the offset is 637 and the start is y 667.
    view->setFrame(CGRectOffset(target, 0, window->bounds().size.height - target.origin.y));
    UIView::animateWithDuration(kTransitionDuration, [view, target] { view->setFrame(target); },
                                [finish](bool) { finish(); });
  } else {
    view->setFrame(target);
    // Posted even without animation, so the completion doesn't run inside the caller's own call.
    TaskScheduler::shared().postMain(finish);
  }
}

bool UIViewController::isSheet() const {
  switch (modalPresentationStyle_) {
    case UIModalPresentationStyle::Automatic:
    case UIModalPresentationStyle::PageSheet:
    // A sheet style on a device where it covers the presenter is treated as full screen and gets
    // no container.
    case UIModalPresentationStyle::FormSheet: return !coversPresenter();
    default: return false;
  }
}

void UIViewController::removePresentedView() {
  if (!view_) return;
  // Read before the removal, which cuts the link to the superview. The sheet's container has to go
  // as well, or it would stay in the window.
  auto container = std::dynamic_pointer_cast<UISheetContainerView>(view_->superview());
  view_->removeFromSuperview();
  if (container) container->removeFromSuperview();
}

// Takes down what stands above vc, topmost first: if vc presents B and B presents C, C goes before
// B. The local pointer keeps the dropped controller alive after presented_ is reset. A controller
// already covered has disappeared, so its appearance calls do nothing.
void UIViewController::dropPresentedChain(UIViewController& vc) {
  auto above = vc.presented_;
  if (!above) return;
  dropPresentedChain(*above);
  above->beginAppearanceTransition(false, false);
  above->removePresentedView();
  above->endAppearanceTransition();
  vc.presented_.reset();
  above->presenting_.reset();
}

// Unlinks the chain above this controller from the bottom up, without appearance callbacks. Each
// link is taken out before its owner is released, so the chain is not destroyed recursively.
void UIViewController::releasePresentedChain() {
  VEXO_DCHECK_MAIN_THREAD();
  auto above = std::exchange(presented_, nullptr);
  while (above) {
    above->removePresentedView();
    above->presenting_.reset();
    above = std::exchange(above->presented_, nullptr);
  }
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  VEXO_DCHECK_MAIN_THREAD();
  auto top = selfAs<UIViewController>();
  while (auto p = top->parentViewController()) top = p;
  std::shared_ptr<UIViewController> presenter, presented;
  // A controller that presents something dismisses that; otherwise it is dismissed itself. If A
  // presents B, the call on either removes B; if B also presents C, the call on B removes C and B
  // stays.
  if (top->presented_) {
    presenter = top;
    presented = top->presented_;
  } else if (auto p = top->presenting_.lock()) {
    presenter = p;
    presented = top;
  }
  // With nothing to dismiss, or a dismissal under way, the completion is still posted; it does not
  // wait for the running dismissal.
  if (!presented || presented->beingDismissed_) {
    if (completion) TaskScheduler::shared().postMain(std::move(completion));
    return;
  }
  // Controllers presented on top of the dismissed one go with it, at once.
  dropPresentedChain(*presented);
  // Set before the appearance callbacks, so a dismissal requested from one of them stops at the
  // check above.
  presented->beingDismissed_ = true;
  const bool covers = presented->coversPresenter();
  presented->beginAppearanceTransition(false, animated);
  // The covered view returns before the animation, so it shows behind the view sliding away. It
  // still has a superview if the presentation had not finished. The index is capped because
  // siblings may have gone meanwhile.
  if (covers && presenter->view_ && !presenter->view_->superview()) {
    if (auto parent = presenter->coveredSuperview_.lock())
      parent->insertSubview(presenter->view_, std::min(presenter->coveredIndex_, parent->subviews().size()));
  }
  if (covers) presenter->beginAppearanceTransition(true, animated);
  auto view = presented->view_;
  // The links are cleared after both controllers' end callbacks, so those can still see the
  // relationship. They and beingDismissed_ are reset before the completion, which may therefore
  // present again. Blocks queued by whenDismissed run last, from a list taken out first.
  auto finish = [presenter, presented, covers, completion = std::move(completion)] {
    presented->removePresentedView();
    if (covers) presenter->endAppearanceTransition();
    presented->endAppearanceTransition();
    presenter->presented_.reset();
    presented->presenting_.reset();
    presented->beingDismissed_ = false;
    if (completion) completion();
    for (auto& block : std::exchange(presented->whenDismissed_, {})) block();
  };
  // The view may be outside the window, for instance when a full-screen controller above had
  // covered it; then there is nothing to slide.
  auto window = view ? view->window() : nullptr;
  if (animated && window) {
    auto target = CGRectOffset(view->frame(), 0, window->bounds().size.height - view->frame().origin.y);
    UIView::animateWithDuration(kTransitionDuration, [view, target] { view->setFrame(target); },
                                [finish](bool) { finish(); });
  } else {
    TaskScheduler::shared().postMain(finish);
  }
}

void UIViewController::whenDismissed(std::function<void()> block) {
  if (!block) return;
  // During a dismissal the block waits for its finish closure; otherwise it runs on a later
  // main-queue turn, not inside this call.
  if (beingDismissed_) whenDismissed_.push_back(std::move(block));
  else TaskScheduler::shared().postMain(std::move(block));
}

// Starts a change of visibility, parent before children. Repeating the current direction does
// nothing, so the will callbacks don't double up, while a reversal halfway is accepted and the
// next end call completes the latest direction.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  auto self = selfAs<UIViewController>();
  if (isAppearing) {
    if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
    // Loads the view first, so viewDidLoad precedes viewWillAppear.
    view();
    appearance_ = Appearance::Appearing;
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
    appearance_ = Appearance::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  for (const auto& child : appearanceChildren()) child->beginAppearanceTransition(isAppearing, animated);
}

// Completes the transition begun last, using the animated flag stored then. Without one in
// progress it returns and leaves the children untold.
void UIViewController::endAppearanceTransition() {
  auto self = selfAs<UIViewController>();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  for (const auto& child : appearanceChildren()) child->endAppearanceTransition();
}

int64_t UIViewController::supportedInterfaceOrientations() {
  return Device::current().profile().idiom == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                      : UIInterfaceOrientationMaskAllButUpsideDown;
}

bool UIViewController::shouldAutorotateToInterfaceOrientation(int64_t orientation) {
  // Each orientation has the bit of its own number: orientation 3 tests mask value 8.
  return (supportedInterfaceOrientations() & (int64_t{1} << orientation)) != 0;
}

int64_t UIViewController::preferredStatusBarStyle() { return UIStatusBarStyleDefault; }

int64_t UIViewController::preferredStatusBarUpdateAnimation() { return UIStatusBarAnimationFade; }

bool UIViewController::respondsToStatusBarAppearanceUpdate() const { return Device::current().systemMajorVersion() >= 7; }

void UIViewController::setNeedsStatusBarAppearanceUpdate() { ++statusBarAppearanceUpdates_; }

/*
 * Shows a content controller's view in a box over the window, on a backdrop that catches taps.
 * Presenting builds both views, places the box, and starts the content's appearance transition,
 * which ends after the fade or in a posted task. Dismissing runs the same steps in reverse.
 * visible_ guards both ways, and layoutBox() places the box on presenting and again when the
 * interface turns.
 */
#include "platform/ui/UIPopoverController.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIPopoverControllerDelegate.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kPopoverMargin = 8, kArrow = 13, kFade = 0.2;
}  // namespace

// The observer is registered under the raw `this`, so it has to go before the object does.
UIPopoverController::~UIPopoverController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<UIPopoverController> UIPopoverController::initWithContentViewController(
    std::shared_ptr<UIViewController> content) {
  auto popover = std::make_shared<UIPopoverController>();
  popover->content_ = std::move(content);
  return popover;
}

void UIPopoverController::presentPopoverFromRect(CGRect rect, const std::shared_ptr<UIView>& inView,
                                                 uint64_t permittedArrowDirections, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto window = inView ? inView->window() : nullptr;
  if (visible_ || !window || !content_) return;
  auto self = selfAs<UIPopoverController>();
  visible_ = true;
  anchorRect_ = rect;
  anchorView_ = inView;
  arrows_ = permittedArrowDirections;
  backdrop_ = std::make_shared<UIView>(window->bounds());
  // The popover owns the backdrop, which owns the recognizer and its handler; a strong capture
  // would keep all of them alive in a cycle.
  std::weak_ptr<UIPopoverController> weak = self;
  backdrop_->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& tap) {
    auto popover = weak.lock();
    if (!popover || !popover->box_) return;
    // The backdrop lies under the box too, so the tap is tested in the box's own coordinates and
    // ignored when inside.
    if (!CGRectContainsPoint(popover->box_->bounds(), tap.locationInView(popover->box_.get()))) popover->userTappedOutside();
  }));
  box_ = std::make_shared<UIView>();
  box_->setBackgroundColor(UIColor::whiteColor());
  box_->setClipsToBounds(true);
  box_->layer()->setCornerRadius(10);
  box_->layer()->setBorderWidth(0.5);
  box_->layer()->setBorderColor(UIColor{0.6, 0.6, 0.6, 1});
  backdrop_->addSubview(box_);
  window->addSubview(backdrop_);
  // Gives the box its size before the content view is loaded. The call after addSubview() is
  // needed as well, because the content view gets its frame only once it is loaded.
  layoutBox();
  content_->beginAppearanceTransition(true, animated);
  box_->addSubview(content_->view());
  layoutBox();
  auto appeared = [self] {
    // The popover may have been dismissed during the fade; the content must not then be told that
    // it appeared. Holding `self` keeps the popover alive until this has run.
    if (self->visible_) self->content_->endAppearanceTransition();
  };
  if (animated) {
    box_->setAlpha(0);
    auto box = box_;
    UIView::animateWithDuration(kFade, [box] { box->setAlpha(1); }, [appeared](bool) { appeared(); });
  } else {
    TaskScheduler::shared().postMain(appeared);
  }
  NSNotificationCenter::defaultCenter().addObserver(this, UIDeviceOrientationDidChangeNotification, [weak](const NSNotification&) {
    // The interface turns after the notification: ask where to point on the next turn.
    DispatchQueue::main()->async([weak] {
      if (auto popover = weak.lock()) popover->interfaceTurned();
    });
  });
}

void UIPopoverController::dismissPopoverAnimated(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!visible_) return;
  auto self = selfAs<UIPopoverController>();
  visible_ = false;
  NSNotificationCenter::defaultCenter().removeObserver(this);
  content_->beginAppearanceTransition(false, animated);
  // Emptying the fields makes boxFrame() zero at once, while the closures keep the views alive
  // until the fade is over.
  auto backdrop = std::move(backdrop_);
  auto box = std::move(box_);
  auto gone = [self, backdrop] {
    // Asks isViewLoaded() first so that a view is not loaded only to be removed. The transition
    // ends last, when the content is already out of the window.
    if (auto view = self->content_->isViewLoaded() ? self->content_->view() : nullptr) view->removeFromSuperview();
    backdrop->removeFromSuperview();
    self->content_->endAppearanceTransition();
  };
  if (animated) UIView::animateWithDuration(kFade, [box] { box->setAlpha(0); }, [gone](bool) { gone(); });
  else TaskScheduler::shared().postMain(gone);
}

CGRect UIPopoverController::boxFrame() const { return box_ ? box_->frame() : CGRectZero; }

// Tries the permitted sides in the order below, above, right, left and takes the first that fits.
// The arrow bit names where the arrow points, so Up puts the box below. For an anchor at y = 700,
// 1 high, a 480 high box and a 1000 high window, below would end at 714 + 480 = 1194, so with Down
// permitted it goes above, at 700 - 13 - 480 = 207.
void UIPopoverController::layoutBox() {
  auto view = anchorView_.lock();
  if (!box_ || !backdrop_) return;
  const CGRect b = backdrop_->bounds();
  // Without its anchor view the popover points at the middle of the backdrop.
  const CGRect anchor = view ? view->convertRect(anchorRect_, nullptr) : CGRectMake(CGRectGetMidX(b), CGRectGetMidY(b), 0, 0);
  const double w = std::min(contentSize_.width, b.size.width - 2 * kPopoverMargin);
  const double h = std::min(contentSize_.height, b.size.height - 2 * kPopoverMargin);
  const double below = CGRectGetMaxY(anchor) + kArrow, above = CGRectGetMinY(anchor) - kArrow - h;
  const double right = CGRectGetMaxX(anchor) + kArrow, left = CGRectGetMinX(anchor) - kArrow - w;
  double x = CGRectGetMidX(anchor) - w / 2, y = below;
  if ((arrows_ & UIPopoverArrowDirectionUp) && below + h <= b.size.height - kPopoverMargin) {
    y = below;
  } else if ((arrows_ & UIPopoverArrowDirectionDown) && above >= kPopoverMargin) {
    y = above;
  } else if ((arrows_ & UIPopoverArrowDirectionLeft) && right + w <= b.size.width - kPopoverMargin) {
    x = right, y = CGRectGetMidY(anchor) - h / 2;
  } else if ((arrows_ & UIPopoverArrowDirectionRight) && left >= kPopoverMargin) {
    x = left, y = CGRectGetMidY(anchor) - h / 2;
  }
  // When no side fits, the box starts from the place below and is pushed inside the margins, where
  // it may cover the anchor.
  x = std::clamp(x, kPopoverMargin, b.size.width - w - kPopoverMargin);
  y = std::clamp(y, kPopoverMargin, b.size.height - h - kPopoverMargin);
  box_->setFrame(CGRectMake(x, y, w, h));
  if (content_ && content_->isViewLoaded()) content_->view()->setFrame(box_->bounds());
}

void UIPopoverController::userTappedOutside() {
  auto self = selfAs<UIPopoverController>();  // the delegate may let go of it
  // Dismissed first, so the delegate already finds the popover not visible.
  dismissPopoverAnimated(true);
  if (auto d = delegate_.lock()) d->popoverControllerDidDismissPopover(*this);
}

void UIPopoverController::interfaceTurned() {
  // This runs a turn later than the notification, and the popover may have been dismissed in
  // between.
  if (!visible_) return;
  if (backdrop_)
    if (auto window = backdrop_->window()) backdrop_->setFrame(window->bounds());
  if (auto d = delegate_.lock()) {
    // The delegate edits copies, which are taken over only if it returns a value; std::nullopt
    // leaves the anchor as it was.
    CGRect rect = anchorRect_;
    auto view = anchorView_.lock();
    if (d->popoverController(*this, rect, view)) {
      anchorRect_ = rect;
      anchorView_ = view;
    }
  }
  layoutBox();
}

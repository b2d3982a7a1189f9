/*
 * Builds a sticker from three siblings inside one outer view: a content view holding the display
 * view, and a delete button and a round handle centred on two of its corners. Rotation lives in
 * the outer view's transform and scale in the content view's, so the buttons turn with the sticker
 * but do not grow with it. Drag, pinch and turn actions store starting values, then compute the
 * new state from them. An application-wide weak slot names the active view; setActiveEmoticonView
 * moves it, and a delayed call clears it.
 */
#include "editor/photo/stickers/HXMovingView.h"

#include <cfloat>
#include <cmath>

#include "editor/photo/common/HXRectMidPoint.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/common/UIViewHXMECommon.h"
#include "editor/photo/stickers/HXMovingContentView.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/NSObjectDelayedPerform.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kButtonSize = 22;
constexpr double kMargin = 40;
// setScale: passes the largest single-precision float as the rotation: keep the rotation.
constexpr double kKeepRotation = double(FLT_MAX);

// Application-wide: the active view, and the handle's start (distance and angle from the
// centre) during a handle drag.
std::weak_ptr<HXMovingView>& activeSlot() {
  static std::weak_ptr<HXMovingView> slot;
  return slot;
}
double gHandleDistance = 0, gHandleAngle = 0;

void buttonShadow(UIView& view) {
  view.layer()->setShadowColor(UIColor::blackColor());
  view.layer()->setShadowOpacity(0.2);
  view.layer()->setShadowOffset({0, 0});
  view.layer()->setShadowRadius(2);
  HXME_updateCircleShadow(view);
}

}  // namespace

std::shared_ptr<HXMovingView> HXMovingView::initWithItem(const std::shared_ptr<HXStickerItem>& item) {
  auto display = item ? item->displayView() : nullptr;
  if (!display) return nullptr;
  auto view = std::make_shared<HXMovingView>();
  view->setUp(item, std::move(display));
  return view;
}

void HXMovingView::setUp(const std::shared_ptr<HXStickerItem>& item, std::shared_ptr<UIView> display) {
  const CGSize size = display->bounds().size;
  // The outer view is one button larger than the content view, so half a button fits outside each
  // edge: a 100 by 60 display view gives content of 140 by 100 in a frame of 162 by 122, with
  // button centres at (11, 11) and (151, 111).
  setFrame(CGRectMake(0, 0, size.width + kMargin + kButtonSize, size.height + kMargin + kButtonSize));
  deactivatedDelay_ = 4;
  view_ = std::move(display);
  item_ = item;

  contentView_ = std::make_shared<HXMovingContentView>(CGRectMake(0, 0, size.width + kMargin, size.height + kMargin));
  auto& layer = *contentView_->layer();
  layer.setBorderColor(UIColor::whiteColor().colorWithAlphaComponent(0.8));
  layer.setShadowColor(UIColor::clearColor());
  layer.setShadowOpacity(0.5);
  layer.setShadowOffset({0, 0});
  layer.setShadowRadius(2);
  HXME_updateSquareShadow(*contentView_);
  contentView_->setCenter(HXRectMidPoint(bounds()));
  addSubview(contentView_);
  view_->setCenter(HXRectMidPoint(contentView_->bounds()));
  view_->setUserInteractionEnabled(active_);
  contentView_->addSubview(view_);

  std::weak_ptr<HXMovingView> weak = weakAs<HXMovingView>();
  deleteButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  deleteButton_->setFrame(CGRectMake(0, 0, kButtonSize, kButtonSize));
  deleteButton_->setImage(HXME_imageNamed("StickerZoomingViewDelete.png"), 0);
  deleteButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->pushedDeleteBtn();
  }, UIControlEventTouchUpInside);
  buttonShadow(*deleteButton_);
  addSubview(deleteButton_);

  circleView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, kButtonSize, kButtonSize));
  circleView_->setImage(HXME_imageNamed("StickerZoomingViewCircle.png"));
  buttonShadow(*circleView_);
  addSubview(circleView_);
  placeCorners();

  scale_ = 1, screenScale_ = 1, arg_ = 0, minScale_ = double(0.2f), maxScale_ = 3;

  setUserInteractionEnabled(true);
  contentView_->setUserInteractionEnabled(true);
  circleView_->setUserInteractionEnabled(true);
  auto self = selfAs<NSObject>();
  // The recognizers hang on subviews this view owns; a strong capture in their actions would form
  // a cycle that keeps it alive.
  auto action = [weak](void (HXMovingView::*member)(UIGestureRecognizer&)) {
    return [weak, member](UIGestureRecognizer& r) {
      if (auto view = weak.lock()) (view.get()->*member)(r);
    };
  };
  contentView_->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(self, action(&HXMovingView::viewDidTap)));
  contentView_->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UIPanGestureRecognizer>(self, action(&HXMovingView::viewDidPan)));
  contentView_->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UIPinchGestureRecognizer>(self, action(&HXMovingView::viewDidPinch)));
  contentView_->addGestureRecognizer(
      UIGestureRecognizer::initWithTarget<UIRotationGestureRecognizer>(self, action(&HXMovingView::viewDidRotation)));
  circleView_->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UIPanGestureRecognizer>(self, action(&HXMovingView::circleViewDidPan)));
  // active_ is already false, so this only applies the inactive look and returns before
  // movingActived.
  setActive(false);
}

HXMovingView::~HXMovingView() { NSObjectCancelPreviousPerformRequestsWithTarget(this); }

void HXMovingView::placeCorners() {
  const CGRect content = contentView_->frame();
  deleteButton_->setCenter(content.origin);
  circleView_->setCenter({CGRectGetMaxX(content), CGRectGetMaxY(content)});
}

void HXMovingView::applyActiveBorder() {
  // Divides out both zooms so the line looks 1 wide: at scale 2 inside a zoom of 1.5 the width is
  // 1/3, and 1/3 times 2 times 1.5 is 1.
  contentView_->layer()->setBorderWidth(1 / scale_ / screenScale_);
  contentView_->layer()->setCornerRadius(3 / scale_ / screenScale_);
}

void HXMovingView::setScale(double scale) { setScaleRotation(scale, kKeepRotation); }

void HXMovingView::setScaleRotation(double scale, double rotation) {
  if (rotation != kKeepRotation) arg_ = rotation;
  scale_ = std::min(std::max(scale, minScale_), maxScale_);
  // The frame of a turned view is its bounding box, so the rotation comes off before measuring and
  // goes back on after the corners are placed.
  setTransform(CGAffineTransformIdentity);
  contentView_->setTransform(CGAffineTransformMakeScale(scale_, scale_));
  const CGSize c = contentView_->frame().size;
  const CGRect f = frame();
  // Resizes around the centre: content of 140 by 100 at scale 2 makes the frame 302 by 222, and an
  // old frame of 162 by 122 at (0, 0) moves to (-70, -50), leaving the centre at (81, 61).
  setFrame(CGRectMake(f.origin.x + (f.size.width - (c.width + kButtonSize)) * 0.5,
                      f.origin.y + (f.size.height - (c.height + kButtonSize)) * 0.5, c.width + kButtonSize,
                      c.height + kButtonSize));
  contentView_->setCenter({(c.width + kButtonSize) * 0.5, (c.height + kButtonSize) * 0.5});
  placeCorners();
  setTransform(CGAffineTransformMakeRotation(arg_));
  if (active_) {
    applyActiveBorder();
    HXME_updateSquareShadow(*contentView_);
  }
}

// Gives the buttons the inverse scale, so they keep their size inside a zoomed superview; scale
// must not be zero.
void HXMovingView::setScreenScale(double scale) {
  screenScale_ = scale;
  deleteButton_->setTransform(CGAffineTransformMakeScale(1 / scale, 1 / scale));
  circleView_->setTransform(CGAffineTransformMakeScale(1 / scale, 1 / scale));
  placeCorners();
}

std::shared_ptr<HXMovingView> HXMovingView::activeEmoticonView() { return activeSlot().lock(); }

void HXMovingView::setActiveEmoticonView(const std::shared_ptr<HXMovingView>& view) {
  auto current = activeSlot().lock();
  // Cancels the old timer even when the same view is activated again; the last line then starts a
  // fresh one.
  if (current) current->cancelDeactivated();
  if (view != current) {
    if (current) current->setActive(false);
    activeSlot() = view;
    if (view) {
      view->setActive(true);
      if (auto parent = view->superview()) parent->bringSubviewToFront(view);
    }
  }
  if (view) view->autoDeactivated();
}

// The look is applied on every call, but movingActived runs only on a real change. An item whose
// isMain() is true never shows the delete button.
void HXMovingView::setActive(bool active) {
  deleteButton_->setHidden((item_ && item_->isMain()) || !active);
  circleView_->setHidden(!active);
  if (active) {
    applyActiveBorder();
  } else {
    contentView_->layer()->setBorderWidth(0);
    contentView_->layer()->setCornerRadius(0);
  }
  contentView_->layer()->setShadowColor(active ? UIColor::blackColor() : UIColor::clearColor());
  if (view_) view_->setUserInteractionEnabled(active);
  if (active == active_) return;
  active_ = active;
  auto self = selfAs<HXMovingView>();  // the handler may remove this view
  if (movingActived) movingActived(*this);
}

void HXMovingView::cancelDeactivated() { NSObjectCancelPreviousPerformRequestsWithTarget(this); }

void HXMovingView::autoDeactivated() {
  // Clears the slot whichever view it names by then, not necessarily this one; cancelDeactivated
  // withdraws the call.
  NSObjectPerformAfterDelay(selfAs<NSObject>(), deactivatedDelay_, [](NSObject&) { setActiveEmoticonView(nullptr); });
}

void HXMovingView::setItem(const std::shared_ptr<HXStickerItem>& item) {
  item_ = item;
  if (view_) view_->removeFromSuperview();
  view_ = item_ ? item_->displayView() : nullptr;
  if (!view_) {
    removeFromSuperview();
    return;
  }
  contentView_->addSubview(view_);
  view_->setUserInteractionEnabled(active_);
  updateFrameWithViewSize(view_->bounds().size);
}

// Resizes around the old centre and keeps the rotation. Bounds are set under identity transforms,
// then setScaleRotation puts the stored scale back, clamped to the limits. view_ must not be null.
void HXMovingView::updateFrameWithViewSize(CGSize size) {
  const CGPoint c = center();
  const CGAffineTransform turn = transform();
  setTransform(CGAffineTransformIdentity);
  setBounds(CGRectMake(0, 0, size.width + kMargin + kButtonSize, size.height + kMargin + kButtonSize));
  setCenter(c);
  setTransform(turn);
  contentView_->setTransform(CGAffineTransformIdentity);
  contentView_->setBounds(CGRectMake(0, 0, size.width + kMargin, size.height + kMargin));
  contentView_->setCenter(HXRectMidPoint(bounds()));
  placeCorners();
  HXME_updateSquareShadow(*contentView_);
  view_->setCenter(HXRectMidPoint(contentView_->bounds()));
  setScaleRotation(scale_, arg_);
}

// Has a side effect: a point that reaches no subview clears the active view, even if that is
// another one, and returns null so the touch can go to views behind. In a 162 by 122 frame, (80,
// 5) lies in the outer strip and counts as such a miss.
std::shared_ptr<UIView> HXMovingView::hitTest(CGPoint point) {
  auto hit = UIView::hitTest(point);
  if (hit && hit.get() != this) return hit;
  setActiveEmoticonView(nullptr);
  return nullptr;
}

void HXMovingView::viewDidTap(UIGestureRecognizer&) {
  // Read before activation, which would make it true: the first tap reports false, a second one
  // while still active reports true.
  const bool wasActive = active_;
  auto self = selfAs<HXMovingView>();
  setActiveEmoticonView(self);
  if (tapEnded) tapEnded(*this, wasActive);
}

void HXMovingView::viewDidPan(UIGestureRecognizer& recognizer) {
  auto& pan = static_cast<UIPanGestureRecognizer&>(recognizer);
  auto self = selfAs<HXMovingView>();
  auto parent = superview();
  const CGPoint t = pan.translationInView(parent.get());
  const auto state = pan.state();
  if (state == UIGestureRecognizerState::Began) {
    setActiveEmoticonView(self);
    initialPoint_ = center();
    // Activation has just started the timer, so the cancel must come after it or the view could
    // deactivate in mid-drag.
    cancelDeactivated();
    if (movingBegan) movingBegan(*this);
  }
  // The translation is the total since the start, so it is added to the stored centre rather than
  // the current one.
  setCenter({initialPoint_.x + t.x, initialPoint_.y + t.y});
  if (state == UIGestureRecognizerState::Changed && movingChanged) movingChanged(*this, pan.locationInView(parent.get()));
  if (state != UIGestureRecognizerState::Ended) return;
  if (parent) {
    const CGRect rect = convertRect(contentView_->frame(), parent.get());
    // moveCenter, when set, decides alone whether the sticker is brought back; the target is the
    // window's centre in the superview's coordinates.
    const bool back = moveCenter ? moveCenter(rect) : !CGRectIntersectsRect(rect, parent->frame());
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (back && window) {
      const CGPoint target = parent->convertPointFrom(HXRectMidPoint(window->bounds()), window.get());
      std::weak_ptr<HXMovingView> weak = self;
      UIView::animateWithDuration(0.25, [weak, target] {
        if (auto view = weak.lock()) view->setCenter(target);
      });
    }
  }
  autoDeactivated();
  if (movingEnded) movingEnded(*this);
}

// Pinch and rotation may run at once; atStart stores only the caller's own base value, so neither
// resets the other's.
void HXMovingView::twoFingerPhase(UIGestureRecognizerState state, const std::function<void()>& atStart) {
  if (state == UIGestureRecognizerState::Began) {
    setActiveEmoticonView(selfAs<HXMovingView>());
    cancelDeactivated();
    atStart();
  } else if (state == UIGestureRecognizerState::Ended) {
    autoDeactivated();
  }
}

void HXMovingView::viewDidPinch(UIGestureRecognizer& recognizer) {
  auto& pinch = static_cast<UIPinchGestureRecognizer&>(recognizer);
  twoFingerPhase(pinch.state(), [this] { initialScale_ = scale_; });
  // The factor counts from the start of the pinch: from 1.5, a factor of 1.8 gives 2.7, while a
  // factor of 3 gives 4.5 and is clamped to the default maximum of 3.
  setScale(initialScale_ * pinch.scale());
}

void HXMovingView::viewDidRotation(UIGestureRecognizer& recognizer) {
  auto& turn = static_cast<UIRotationGestureRecognizer&>(recognizer);
  twoFingerPhase(turn.state(), [this] { initialArg_ = arg_; });
  // setScale keeps arg_, so the new angle is stored first and applied by that call.
  arg_ = initialArg_ + turn.rotation();
  setScale(scale_);
}

void HXMovingView::circleViewDidPan(UIGestureRecognizer& recognizer) {
  auto& pan = static_cast<UIPanGestureRecognizer&>(recognizer);
  auto parent = superview();
  const CGPoint t = pan.translationInView(parent.get());
  // No activation is needed here: the handle is hidden unless the view is active.
  if (pan.state() == UIGestureRecognizerState::Began) {
    cancelDeactivated();
    initialPoint_ = convertPoint(circleView_->center(), parent.get());
    const double dx = initialPoint_.x - center().x, dy = initialPoint_.y - center().y;
    gHandleDistance = std::sqrt(dx * dx + dy * dy);
    gHandleAngle = std::atan2(dy, dx);
    initialArg_ = arg_;
    initialScale_ = scale_;
  } else if (pan.state() == UIGestureRecognizerState::Ended) {
    autoDeactivated();
  }
  const double dx = initialPoint_.x + t.x - center().x, dy = initialPoint_.y + t.y - center().y;
  // A centre of (100, 100) and a handle at (130, 140) give distance 50 and about 53 degrees.
  // Moving by (-110, 20) puts the handle at (-80, 60) from the centre: distance 100 and about 143
  // degrees, so the scale doubles, within its limits, and the angle grows by 90 degrees.
  arg_ = std::atan2(dy, dx) + initialArg_ - gHandleAngle;
  // A handle on the centre has no distance to scale by: the scale stays.
  setScale(gHandleDistance > 0 ? std::sqrt(dx * dx + dy * dy) * initialScale_ / gHandleDistance : scale_);
}

// self keeps the view alive when the superview lets go of it. The slot is cleared directly, so
// movingActived does not run.
void HXMovingView::pushedDeleteBtn() {
  auto self = selfAs<HXMovingView>();
  cancelDeactivated();
  if (activeSlot().lock() == self) activeSlot().reset();
  removeFromSuperview();
}

// Also runs when the view is added, hence the superview check; the identity check spares a slot
// that already names another view.
void HXMovingView::didMoveToSuperview() {
  // Gone from the sticker layer: the application no longer holds it as the active view.
  if (!superview() && activeSlot().lock().get() == this) activeSlot().reset();
}

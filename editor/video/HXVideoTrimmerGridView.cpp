/*
 * Lets the user drag a range over a view: gridRect_, in the view's coordinates, is the one source
 * from which the outline, the mask and the frames of the three controls follow. hitTest leaves
 * just the touched control enabled, and that control then reports begin, change and end. Begin
 * stores the starting rectangle, a change derives a new one from it and the translation, and end
 * enables the controls again. Dragging alters only the horizontal position and width.
 */
#include "editor/video/HXVideoTrimmerGridView.h"

#include <algorithm>
#include <cmath>

#include "editor/photo/views/HXGridMaskLayer.h"
#include "editor/video/HXResizeImageControl.h"
#include "editor/video/HXVideoTrimmerGridLayer.h"
#include "editor/video/HXVideoTrimmerGridViewDelegate.h"

namespace {
// The handle is wider than its drawn grip, which starts at (25 - 10) / 2 = 7.5 and so sits in the
// middle.
constexpr double kHandleWidth = 25, kGripWidth = 10;
}  // namespace

// Built in two steps because setUp passes the view itself to the controls as their delegate, which
// needs an object already owned by a shared_ptr.
std::shared_ptr<HXVideoTrimmerGridView> HXVideoTrimmerGridView::create(const CGRect& frame) {
  auto view = std::make_shared<HXVideoTrimmerGridView>(frame);
  view->setUp();
  return view;
}

HXVideoTrimmerGridView::HXVideoTrimmerGridView(const CGRect& frame) : UIView(frame) {}

void HXVideoTrimmerGridView::setUp() {
  const CGRect bounds = this->bounds();
  auto slider = std::make_shared<UIView>(CGRect{0, 0, 2, bounds.size.height});
  slider->setBackgroundColor(UIColor::colorWithWhite(1, 0.8));
  // The progress line must not take touches meant for the controls.
  slider->setUserInteractionEnabled(false);
  addSubview(slider);
  slider_ = slider;

  auto outline = std::make_shared<HXVideoTrimmerGridLayer>();
  outline->setLineWidth(2);
  outline->setBgColor(UIColor::clearColor());
  outline->setGridColor(UIColor::colorWithWhite(1, 0.5));
  outline->setFrame(bounds);
  outline->setGridRect(bounds);
  // Marks the whole view and is shown only during a drag.
  outline->setHidden(true);
  layer()->addSublayer(outline);
  bgGridLayer_ = outline;

  auto mask = std::make_shared<HXGridMaskLayer>();
  mask->setFrame(bounds);
  mask->setMaskColor(CGColor{0, 0, 0, 0.5});
  layer()->addSublayer(mask);
  gridMaskLayer_ = mask;

  auto range = std::make_shared<HXVideoTrimmerGridLayer>();
  range->setLineWidth(2);
  range->setBgColor(UIColor::clearColor());
  range->setGridColor(UIColor::whiteColor());
  range->setFrame(bounds);
  // Added after the mask, so the range's stroke is drawn above the dimming.
  layer()->addSublayer(range);
  gridLayer_ = range;

  auto self = selfAs<HXVideoTrimmerGridView>();
  auto middle = std::make_shared<HXResizeControl>(bounds);
  middle->setBackgroundColor(UIColor::clearColor());
  middle->setDelegate(self);
  addSubview(middle);
  centerCornerView_ = middle;
  for (auto* slot : {&leftCornerView_, &rightCornerView_}) {
    // Reaches one point past the view at top and bottom, as does the outer half of the outline's 2
    // point stroke.
    auto handle = std::make_shared<HXResizeImageControl>(CGRect{0, -1, kHandleWidth, bounds.size.height + 2});
    handle->setColor(UIColor::whiteColor());
    handle->setImageRect({(kHandleWidth - kGripWidth) / 2, 0, kGripWidth, bounds.size.height + 2});
    handle->setDelegate(self);
    addSubview(handle);
    *slot = handle;
  }

  // A view 300 points wide gets a minimum of about 99 and a maximum of 300.
  controlMinWidth_ = static_cast<float>(frame().size.width) * 0.33f;
  controlMaxWidth_ = frame().size.width;
  // Comes last, since the layers it updates must already be stored.
  setGridRect(bounds);
}

// The animation applies to the range's outline; the controls are placed by the layout pass
// requested here.
void HXVideoTrimmerGridView::setGridRect(const CGRect& rect, bool animated) {
  if (rect == gridRect_) return;
  gridRect_ = rect;
  if (auto range = gridLayer()) range->setGridRect(rect, animated);
  if (auto mask = gridMaskLayer()) mask->setMaskRect(rect);
  setNeedsLayout();
}

// A fraction of the whole view's width, not of the selected range: 0.5 in a view of 300 puts the
// line at 150. Negative values are ignored.
void HXVideoTrimmerGridView::setProgress(double progress) {
  if (progress < 0) return;
  progress_ = progress;
  if (auto line = slider()) {
    CGRect frame = line->frame();
    frame.origin.x = bounds().size.width * progress;
    line->setFrame(frame);
  }
}

void HXVideoTrimmerGridView::setHiddenProgress(bool hidden) {
  if (auto line = slider()) line->setHidden(hidden);
}

// Uses user interaction and not the control's enabled state, which enableHandles changes. The end
// of a drag therefore does not switch a corner back on that was turned off here.
bool HXVideoTrimmerGridView::isEnabledLeftCorner() const {
  auto handle = leftCornerView();
  return handle && handle->isUserInteractionEnabled();
}

void HXVideoTrimmerGridView::setEnabledLeftCorner(bool enabled) {
  if (auto handle = leftCornerView()) handle->setUserInteractionEnabled(enabled);
}

bool HXVideoTrimmerGridView::isEnabledRightCorner() const {
  auto handle = rightCornerView();
  return handle && handle->isUserInteractionEnabled();
}

void HXVideoTrimmerGridView::setEnabledRightCorner(bool enabled) {
  if (auto handle = rightCornerView()) handle->setUserInteractionEnabled(enabled);
}

void HXVideoTrimmerGridView::layoutSubviews() {
  const CGRect bounds = this->bounds();
  for (CALayer* part : {static_cast<CALayer*>(gridLayer().get()), static_cast<CALayer*>(bg_gridLayer().get()),
                        static_cast<CALayer*>(gridMaskLayer().get())})
    if (part) part->setFrame(bounds);
  auto left = leftCornerView(), right = rightCornerView();
  auto middle = centerCornerView();
  if (!left || !right || !middle) return;
  const double centreY = gridRect_.origin.y + gridRect_.size.height / 2;
  auto centreOn = [&](UIView& handle, double x) {
    CGRect frame = handle.frame();
    frame.origin = {x - frame.size.width / 2, centreY - frame.size.height / 2};
    handle.setFrame(frame);
  };
  // The handles are centred on the range's edges and the middle control fills the gap. A range
  // from 50 to 150 puts them at 37.5 to 62.5 and 137.5 to 162.5, leaving 75 points between.
  centreOn(*left, gridRect_.origin.x);
  centreOn(*right, gridRect_.origin.x + gridRect_.size.width);
  const CGRect l = left->frame(), r = right->frame();
  middle->setFrame({l.origin.x + l.size.width, l.origin.y, r.origin.x - (l.origin.x + l.size.width), l.size.height});
}

// Finds the owning pointer for a control by identity; null when it is none of the three.
std::shared_ptr<UIView> HXVideoTrimmerGridView::handleOf(const HXResizeControl& control) const {
  for (std::shared_ptr<UIView> handle : {std::static_pointer_cast<UIView>(leftCornerView()),
                                         std::static_pointer_cast<UIView>(rightCornerView()),
                                         std::static_pointer_cast<UIView>(centerCornerView())})
    if (handle.get() == &control) return handle;
  return nullptr;
}

// Null enables all the controls, otherwise only the given one stays enabled.
void HXVideoTrimmerGridView::enableHandles(const UIView* except) {
  for (std::shared_ptr<HXResizeControl> handle : {std::static_pointer_cast<HXResizeControl>(leftCornerView()),
                                                  std::static_pointer_cast<HXResizeControl>(rightCornerView()),
                                                  centerCornerView()})
    if (handle) handle->setEnabled(handle.get() == except || except == nullptr);
}

std::shared_ptr<UIView> HXVideoTrimmerGridView::hitTest(CGPoint point) {
  auto hit = UIView::hitTest(point);
  for (std::shared_ptr<UIView> handle : {std::static_pointer_cast<UIView>(leftCornerView()),
                                         std::static_pointer_cast<UIView>(rightCornerView()),
                                         std::static_pointer_cast<UIView>(centerCornerView())})
    if (handle && hit == handle) enableHandles(handle.get());
  return hit;
}

// Handles stick out of the view: at a left edge of 0 the handle covers -12.5 to 12.5. Without this
// test, touches on its outer half would miss the view.
bool HXVideoTrimmerGridView::pointInside(CGPoint point) const {
  if (UIView::pointInside(point)) return true;
  for (std::shared_ptr<UIView> handle : {std::static_pointer_cast<UIView>(leftCornerView()),
                                         std::static_pointer_cast<UIView>(rightCornerView()),
                                         std::static_pointer_cast<UIView>(centerCornerView())})
    if (handle && CGRectContainsPoint(handle->frame(), point)) return true;
  return false;
}

CGRect HXVideoTrimmerGridView::rangeFor(HXResizeControl& control) const {
  const double t = control.translation().x;
  // Counting from the rectangle at the start of the drag, not the current one, keeps limits from
  // adding up: a finger that overshoots and returns finds the edge where it was.
  const CGRect i = initialRect_;
  const double wg = bounds().size.width, m = controlMinWidth_, big = controlMaxWidth_;
  CGRect rect = i;
  if (&control == leftCornerView().get()) {
    // The right edge stays fixed. With a range from 50 to 150 in a view of 300, a move of -80
    // gives x = -30, which the last step raises to 0, for a width of 150. That step comes last, so
    // the view's edge wins over the width limits.
    const double right = i.origin.x + i.size.width;
    double x = i.origin.x + t;
    x = std::max(x, right - big);
    x = std::min(x, right - m);
    x = std::max(x, 0.0);
    rect.origin.x = x;
    rect.size.width = right - x;
  } else if (&control == rightCornerView().get()) {
    // The left edge stays fixed. From 50 with width 100, a move of 250 gives 350, cut to 300 by
    // the maximum and then to 250 by the view's right edge.
    double width = i.size.width + t;
    width = std::min(width, big);
    width = std::max(width, m);
    width = std::min(width, wg - i.origin.x);
    rect.size.width = width;
  } else {
    // Moves the range without resizing it: from 50 with width 100, a move of 180 would end at 330,
    // so x becomes 200.
    double x = i.origin.x + t;
    if (x < 0) x = 0;
    else if (x + i.size.width > wg) x = wg - i.size.width;
    rect.origin.x = x;
  }
  return rect;
}

std::optional<Done> HXVideoTrimmerGridView::hx_resizeConrolDidBeginResizing(HXResizeControl& control) {
  // Keeps the view alive until the method returns, even if the delegate lets go of it.
  auto self = selfAs<HXVideoTrimmerGridView>();
  if (auto handle = handleOf(control)) bringSubviewToFront(handle);
  if (auto outline = bg_gridLayer()) outline->setHidden(false);
  // rangeFor measures the whole drag from this copy, so it has to be taken before the first
  // change.
  initialRect_ = gridRect_;
  if (auto delegate = this->delegate()) delegate->hx_videoTrimmerGridViewDidBeginResizing(*this);
  return done;
}

std::optional<Done> HXVideoTrimmerGridView::hx_resizeConrolDidResizing(HXResizeControl& control) {
  auto self = selfAs<HXVideoTrimmerGridView>();
  const CGRect rect = rangeFor(control);
  // Pulling on against a limit yields the same rectangle and does not call the delegate.
  if (rect == gridRect_) return done;
  // Stored before the delegate is told, so it reads the new range; not animated, so the outline
  // keeps up with the finger.
  setGridRect(rect, false);
  if (auto delegate = this->delegate()) delegate->hx_videoTrimmerGridViewDidResizing(*this);
  return done;
}

std::optional<Done> HXVideoTrimmerGridView::hx_resizeConrolDidEndResizing(HXResizeControl&) {
  auto self = selfAs<HXVideoTrimmerGridView>();
  if (auto outline = bg_gridLayer()) outline->setHidden(true);
  // Undoes the choice made in hitTest, so the next touch can take any control.
  enableHandles(nullptr);
  if (auto delegate = this->delegate()) delegate->hx_videoTrimmerGridViewDidEndResizing(*this);
  return done;
}

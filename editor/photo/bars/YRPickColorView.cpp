/*
 * Turns touches on a strip of equal colour segments into a chosen colour. Setting the colours
 * works out the segment width and creates an indicator and a magnifier. Each touch then goes
 * through follow to calu, which stores the choice, reports it and hands back a clamped position
 * for the two views; the end of a touch hides the magnifier and centres the indicator on its
 * segment. Both views are held weakly and owned by their superviews, and there is no indicator
 * when segments are 10 points wide or less, so the code checks for each before using it.
 */
#include "editor/photo/bars/YRPickColorView.h"

#include <algorithm>
#include <cmath>

#include "editor/photo/bars/UIColorTransformColor.h"
#include "editor/photo/bars/YRPickColorViewDelegate.h"
#include "editor/photo/common/HXSolidCGColor.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kBarHeight = 10, kCornerRadius = 5;
constexpr double kIndicatorHeight = 25, kMagnifierSize = 25;
// The gap separates the indicator's top from the magnifier's bottom while a finger is followed;
// the rise places the magnifier's centre before the first touch.
constexpr double kMagnifierGap = 15, kMagnifierStartRise = 40;


// A segment: code 1 rounds its left corners, 3 its right ones, 4 none.
CGPath segmentPath(const CGRect& r, int line, double radius) {
  CGPath p;
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  const bool left = line == 1, right = line == 3;
  // Corner arcs in a top-left space turn towards larger angles (CGPathAddArc's "clockwise" NO).
  CGPathMoveToPoint(p, left ? x + radius : x, y);
  // An arc first draws a straight line from the current point to its own start, so the edges next
  // to rounded corners need no line of their own.
  if (right) {
    CGPathAddArc(p, x + w - radius, y + radius, radius, -M_PI / 2, 0, false);
    CGPathAddArc(p, x + w - radius, y + h - radius, radius, 0, M_PI / 2, false);
  } else {
    CGPathAddLineToPoint(p, x + w, y);
    CGPathAddLineToPoint(p, x + w, y + h);
  }
  if (left) {
    CGPathAddArc(p, x + radius, y + h - radius, radius, M_PI / 2, M_PI, false);
    CGPathAddArc(p, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2, false);
  } else {
    CGPathAddLineToPoint(p, x, y + h);
    CGPathAddLineToPoint(p, x, y);
  }
  CGPathCloseSubpath(p);
  return p;
}
}  // namespace

// Creates no subviews yet: the indicator and the magnifier appear with setColors.
std::shared_ptr<YRPickColorView> YRPickColorView::initWithFrame(const CGRect& frame) {
  auto picker = std::make_shared<YRPickColorView>(frame);
  picker->animation_ = true;
  return picker;
}

std::shared_ptr<YRPickColorView> YRPickColorView::initWithFrame(const CGRect& frame, std::vector<UIColor> colors) {
  auto picker = initWithFrame(frame);
  picker->setColors(std::move(colors));
  return picker;
}

void YRPickColorView::setColors(std::vector<UIColor> colors) {
  // The first colour is read before the list is moved away. An empty list leaves the current
  // colour as it was.
  if (!colors.empty()) color_ = colors.front();
  colors_ = std::move(colors);
  commUI();
}

// The flag only decides whether layoutSubviews refreshes the width later; the width and the
// indicator are set up here for either value.
void YRPickColorView::setShowHorizontal(bool show) {
  showHorizontal_ = show;
  colorWidth_ = colors_.empty() ? 0 : frame().size.width / double(colors_.size());
  // Fourteen colours on 165 points give 11.8 and pass; on 100 points they give 7.1 and are
  // reported. An empty list has width 0 and ends here too, before the first colour is needed.
  if (colorWidth_ <= 10) {
    NSAssertionHandler::handleFailure("YRPickColorView", "Please give enough width to show the selector\uFF01");
    return;
  }
  createShowColorsContainer();
}

void YRPickColorView::commUI() {
  setShowHorizontal(true);
  setBackgroundColor(UIColor::clearColor());
  // A window set by the caller is kept; the key window is taken only when there is none or it no
  // longer exists.
  if (!showColorWindow()) showColorWindow_ = UIApplication::sharedApplication()->keyWindow();
  // This runs for every new colour list, but one magnifier serves them all.
  if (magnifierView_.lock()) return;
  auto magnifier = std::make_shared<UIView>(CGRectMake(0, 0, kMagnifierSize, kMagnifierSize));
  magnifier->setHidden(true);
  const auto indicator = showColorsContainer();
  const CGPoint c = indicator ? indicator->center() : CGPointMake(colorWidth_ / 2, bounds().size.height / 2);
  magnifier->setCenter({c.x, c.y - kMagnifierStartRise});
  magnifier->setBackgroundColor(UIColor::clearColor());
  magnifier->layer()->setCornerRadius(kMagnifierSize / 2);
  magnifier->layer()->setBorderWidth(1);
  magnifier->layer()->setBorderColor(UIColor::whiteColor());
  // The superview becomes the owner. The member is weak, so without this the magnifier would be
  // destroyed on return.
  addSubview(magnifier);
  magnifierView_ = magnifier;
}

void YRPickColorView::createShowColorsContainer() {
  // Half a segment, held between 10 and 15 points: segments of 11.8 give 10, segments of 40 give
  // 15.
  const double w = std::min(std::max(colorWidth_ / 2, 10.0), 15.0);
  const CGRect frame = CGRectMake((colorWidth_ - w) / 2, (bounds().size.height - kIndicatorHeight) / 2, w, kIndicatorHeight);
  if (auto indicator = showColorsContainer()) {
    indicator->setFrame(frame);
    return;
  }
  auto indicator = std::make_shared<UIView>(frame);
  indicator->setBackgroundColor(colors_.front());
  indicator->layer()->setCornerRadius(w / 2);
  indicator->setClipsToBounds(true);
  indicator->layer()->setBorderColor(UIColor::whiteColor());
  indicator->layer()->setBorderWidth(1);
  addSubview(indicator);
  showColorsContainer_ = indicator;
}

void YRPickColorView::layoutSubviews() {
  // Keeps the segments filling the strip when its width changes. The check on the list avoids
  // dividing by zero.
  if (showHorizontal_ && !colors_.empty()) colorWidth_ = frame().size.width / double(colors_.size());
}

void YRPickColorView::drawRect(CGContext& context, CGRect) {
  // Centres the bar: in a strip 34 points high it starts at y 12.
  const double y = (bounds().size.height - kBarHeight) / 2;
  for (size_t i = 0; i < colors_.size(); ++i) {
    const int line = i == 0 ? 1 : (i + 1 == colors_.size() ? 3 : 4);
    context.fillPath(segmentPath(CGRectMake(colorWidth_ * double(i), y, colorWidth_, kBarHeight), line, kCornerRadius),
                     HXSolidCGColor(colors_[i]));
  }
}

void YRPickColorView::setMagnifierMaskImage(const std::shared_ptr<UIImage>& image) {
  auto magnifier = magnifierView();
  // The magnifier exists only after colours have been set, so an earlier call has no effect.
  if (!magnifier) return;
  if (image) {
    const CGRect f = magnifier->frame();
    magnifier->setFrame(CGRectMake(f.origin.x, f.origin.y, image->size().width, image->size().height));
    magnifier->layer()->setBorderWidth(0);
    magnifier->setClipsToBounds(true);
    magnifier->layer()->setCornerRadius(0);
    magnifier->layer()->setContents(image);  // the drop's shape stands in for the mask headless
    magnifier->layer()->setShouldRasterize(true);
    // Rasterised layers default to a scale of 1, which would look blurred on a denser screen.
    magnifier->layer()->setRasterizationScale(UIScreen::mainScreen().scale());
  } else {
    magnifier->setClipsToBounds(false);
    magnifier->layer()->setContents(nullptr);
    magnifier->layer()->setShouldRasterize(false);
  }
}

void YRPickColorView::calu(int, CGPoint point, const Completion& completion) {
  if (colors_.empty() || colorWidth_ <= 0) return;  // no colours: nothing to pick
  const auto indicator = showColorsContainer();
  const double W = bounds().size.width, h = indicator ? indicator->bounds().size.width / 2 : 0;
  // Keeps the whole indicator on the strip. With 14 colours on 280 points its half width is 5, so
  // a touch at 279 becomes 275, and 275 / 20 gives index 13.
  const double x = std::min(std::max(point.x, h), W - h);
  // Without an indicator the right edge would index past the list: the last colour.
  index_ = std::min(size_t(std::max(0.0, std::floor(x / colorWidth_))), colors_.size() - 1);
  color_ = colors_[index_];
  // Listeners are told for every touch sample, even when the colour has not changed, and before
  // the indicator and magnifier move.
  if (pickColorEndBlock_) pickColorEndBlock_(color_);
  if (auto d = delegate()) d->YRPickColorViewDidSelectColor(*this, color_);
  if (completion) completion(color_, x, indicator ? CGRectGetMidY(indicator->frame()) : bounds().size.height / 2);
}

void YRPickColorView::follow(CGPoint point) {
  // calu runs this function before it returns and does not store it, so capturing this is enough.
  calu(0, point, [this](const UIColor& colour, double x, double centreY) {
    auto indicator = showColorsContainer();
    CGPoint centre{x, centreY};
    if (indicator) {
      indicator->setBackgroundColor(colour);
      indicator->setCenter({x, indicator->center().y});
      centre = indicator->center();
    }
    auto magnifier = magnifierView();
    if (!magnifier) return;
    // The magnifier has been moved into the window by now, so its centre must be in window
    // coordinates.
    const CGPoint c = convertPoint(centre, showColorWindow().get());
    const double ih = indicator ? indicator->bounds().size.height : kIndicatorHeight;
    // Half the magnifier, the gap and half the indicator: with both 25 high that is 12.5 + 15 +
    // 12.5 = 40 points above the indicator's centre.
    magnifier->setCenter({c.x, c.y - (magnifier->bounds().size.height / 2 + kMagnifierGap + ih / 2)});
    magnifier->setBackgroundColor(colour);
  });
}

void YRPickColorView::touchesBegan(const UITouchList& touches) {
  if (touches.empty() || colors_.empty()) return;
  auto magnifier = magnifierView();
  if (magnifier) magnifier->setHidden(false);
  initialPoint_ = touches.front()->locationInView(this);
  const auto window = showColorWindow();
  // Moved before follow, which computes the centre for the window. It stays there afterwards, so
  // later touches skip this step.
  if (magnifier && window && magnifier->superview() != window) window->addSubview(magnifier);
  follow(initialPoint_);
}

void YRPickColorView::touchesMoved(const UITouchList& touches) {
  if (touches.empty() || colors_.empty()) return;
  follow(touches.front()->locationInView(this));
}

void YRPickColorView::touchesEnded(const UITouchList&) { startAnimation(); }
// A cancelled touch ends like a finished one: the last colour reported stays chosen and nothing
// more is reported.
void YRPickColorView::touchesCancelled(const UITouchList&) { startAnimation(); }

// The middle of the chosen segment: index 3 with segments of 20 gives 60 + 10 = 70.
double YRPickColorView::indicatorCentreX() const { return colorWidth_ * double(index_) + colorWidth_ / 2; }

void YRPickColorView::startAnimation() {
  if (auto magnifier = magnifierView()) {
    magnifier->setHidden(true);
    magnifier->setBackgroundColor(UIColor::clearColor());
  }
  auto indicator = showColorsContainer();
  if (!indicator) return;
  const CGPoint target{indicatorCentreX(), indicator->center().y};
  if (!animation_) {
    indicator->setCenter(target);
    return;
  }
  // Held weakly so that the animation does not keep the indicator alive after the picker is gone.
  std::weak_ptr<UIView> weak = indicator;
  UIView::animateWithDuration(0.25, 0, 1.0, double(0.1f), 0, [weak, target] {
    if (auto v = weak.lock()) v->setCenter(target);
  }, nullptr);
}

void YRPickColorView::setIndex(size_t index) {
  if (colors_.empty()) return;
  if (index >= colors_.size()) index = 0;
  index_ = index;
  setColor(colors_[index]);
}

void YRPickColorView::setColor(const UIColor& color) {
  if (colors_.empty()) return;
  // The search stops at the first match, so among equal colours the earliest one is chosen.
  auto it = std::find_if(colors_.begin(), colors_.end(), [&](const UIColor& c) { return yr_isEqualToColor(c, color); });
  if (it != colors_.end()) {
    color_ = color;
    index_ = size_t(it - colors_.begin());
  } else {
    color_ = colors_.front();
    index_ = 0;
  }
  if (auto indicator = showColorsContainer()) {
    indicator->setBackgroundColor(color_);
    indicator->setCenter({indicatorCentreX(), indicator->center().y});
  }
}

std::shared_ptr<UIView> YRPickColorView::hitTest(CGPoint point) {
  auto hit = UIView::hitTest(point);
  // The indicator lies over the strip and would take touches that start on it; returning the
  // picker lets a drag begin there as well.
  if (hit && hit == showColorsContainer()) return selfAs<UIView>();
  return hit;
}
